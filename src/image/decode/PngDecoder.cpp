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

namespace pelorin::decode {
namespace {

// Ancillary chunks (text, profiles) may not make libpng allocate more than
// this, nor may a file carry more than this many of them.
constexpr png_alloc_size_t kMaxChunkBytes = 32u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->pos)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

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
bool ReadInfo(png_structp png, png_infop info, MemoryReader& reader) {
    png_set_user_limits(png, CStdImage::kMaxSide, CStdImage::kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!WithinContainerLimits(width, height))
        return false;
    // Deflate expands at most about 1032 times: a file too small to hold
    // the rows it announces is refused before the picture is allocated.
    const uint64_t rawBytes =
        uint64_t{height} *
        (1 +
         (uint64_t{width} * png_get_bit_depth(png, info) * png_get_channels(png, info) + 7) / 8);
    return rawBytes <= uint64_t{reader.size} * 1100;
}

bool RunInfoOnly(png_structp png, png_infop info, MemoryReader& reader) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    return ReadInfo(png, info, reader);
}

bool Run(png_structp png, png_infop info, MemoryReader& reader, CStdImage& out,
         std::vector<png_bytep>& rows, Layout& layout) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!ReadInfo(png, info, reader))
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

// libpng's read and info structures, destroyed together.
struct PngRead {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngRead() = default;
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
    ~PngRead() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

}  // namespace

bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (!data || png_sig_cmp(data, 0, std::min<size_t>(size, 8)) != 0)
        return false;
    PngRead read;
    if (!read.png || !read.info)
        return false;
    MemoryReader reader{data, size, 0};
    if (!RunInfoOnly(read.png, read.info, reader))
        return false;
    width = png_get_image_width(read.png, read.info);
    height = png_get_image_height(read.png, read.info);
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

    PngRead read;
    if (!read.png || !read.info)
        return false;
    MemoryReader reader{data, size, 0};
    CStdImage decoded;
    bool ok = false;
    try {
        ok = Run(read.png, read.info, reader, decoded, rows, layout);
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
