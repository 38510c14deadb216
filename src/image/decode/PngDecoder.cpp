// PNG through libpng. Palette pictures keep their palette with the number of
// entries the file gives (1-bit ones stay 1-bit); grey pictures become 8-bit
// (1-bit ones 1-bit) with a grey palette; colour becomes 24-bit. 16-bit
// samples are reduced to the nearest 8-bit value, alpha and transparency are
// dropped, interlaced files are de-interlaced. No gamma or colour management
// is applied: the stored values are the picture.
//
// libpng reports errors by long-jumping back to the setjmp in Run; only C
// structures and plain pointers live between the two, so nothing that owns
// memory is skipped.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "DecodeCommon.h"
#include "Decoders.h"
#include "PngMemoryRead.h"

namespace pelorin::decode {
namespace {

struct Layout {
    uint16_t depth = 0;
    std::vector<uint32_t> palette;
};

// Chooses libpng's transformations so that its rows come out in the
// container's layout, and the container's depth and palette.
void SetUpTransforms(png_structp png, png_infop info, Layout& layout) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    switch (colourType) {
        case PNG_COLOR_TYPE_PALETTE: {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            layout.palette.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                layout.palette[i] = Rgb(entries[i].red, entries[i].green, entries[i].blue);
            if (bitDepth == 1) {
                layout.depth = 1;
            } else {
                if (bitDepth < 8)
                    png_set_packing(png);
                layout.depth = 8;
            }
            break;
        }
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            if (bitDepth == 1 && colourType == PNG_COLOR_TYPE_GRAY) {
                layout.depth = 1;
                layout.palette = {0x000000u, 0xFFFFFFu};
            } else {
                if (bitDepth < 8)
                    png_set_expand_gray_1_2_4_to_8(png);
                layout.depth = 8;
                layout.palette = GreyRamp();
            }
            break;
        default:  // RGB, RGBA
            png_set_bgr(png);
            layout.depth = 24;
            break;
    }
}

// Reads the chunks up to the pixel data and checks the size the header
// announces; errors long-jump to the caller's setjmp.
bool ReadInfo(PngMemoryRead& read) {
    read.ReadInfo();
    return WithinContainerLimits(png_get_image_width(read.Png(), read.Info()),
                                 png_get_image_height(read.Png(), read.Info())) &&
           read.RowsCanFit();
}

bool RunInfoOnly(PngMemoryRead& read) {
    if (setjmp(png_jmpbuf(read.Png())))
        return false;
    return ReadInfo(read);
}

bool Run(PngMemoryRead& read, CStdImage& out, std::vector<png_bytep>& rows, Layout& layout) {
    png_structp png = read.Png();
    png_infop info = read.Info();
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!ReadInfo(read))
        return false;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (height != rows.size())
        return false;

    SetUpTransforms(png, info, layout);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (!out.AllocUninitialised(width, height, layout.depth))
        return false;
    if (png_get_rowbytes(png, info) > out.GetRowStride())
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = out.Row(y);
        // Padding (and the tail bits of 1-bit rows) stays zero.
        std::memset(rows[y], 0, out.GetRowStride());
    }
    png_read_image(png, rows.data());
    // A file must reach its end chunk: one cut short is damaged even when
    // its pixel data happen to be complete.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (!data || png_sig_cmp(data, 0, std::min<size_t>(size, 8)) != 0)
        return false;
    PngMemoryRead read(data, size);
    if (!read.Ready() || !RunInfoOnly(read))
        return false;
    width = png_get_image_width(read.Png(), read.Info());
    height = png_get_image_height(read.Png(), read.Info());
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, CStdImage& image) {
    // The header is read and checked first: its height sizes the row table,
    // which is made before the setjmp region (a jump must not skip the
    // vector's destructor), and a short file claiming millions of rows must
    // not get a table of gigabytes.
    uint32_t width = 0, height = 0;
    if (!ReadPngSize(data, size, width, height))
        return false;
    std::vector<png_bytep> rows(height);
    Layout layout;

    PngMemoryRead read(data, size);
    if (!read.Ready())
        return false;
    CStdImage decoded;
    bool ok = false;
    try {
        ok = Run(read, decoded, rows, layout);
    } catch (...) {  // out of memory for the palette; libpng still needs its cleanup
        ok = false;
    }
    if (!ok)
        return false;
    if (layout.depth != 24) {
        decoded.SetPalette(std::move(layout.palette));
        CoverUsedIndices(decoded);
    }
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
