// JPEG through libjpeg-turbo. Colour pictures are decoded straight into the
// container's rows as blue, green, red (no intermediate buffer); grey pictures
// become 8-bit with a grey palette; CMYK and YCCK (Adobe's inverted form
// included) are turned into RGB.
//
// libjpeg reports fatal errors by calling error_exit, which must not return:
// it long-jumps back into DecodeJpeg. Between setjmp and the jump only C
// structures and plain pointers live, so no destructor is skipped.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "DecodeCommon.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

// Working memory libjpeg may use beyond the output rows (progressive files
// keep every coefficient): enough for the largest picture the container takes
// at 4:4:4 is far beyond any sane file, so a limit well below it guards
// against crafted headers without refusing real photographs.
constexpr long kMaxWorkingMemory = 1536L << 20;
// Progressive files can be made of endless tiny scans that take minutes to
// decode; real encoders use a dozen.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings are quiet, except that a file ending before its picture does is a
// failure: libjpeg would fill the rest with grey and call it a success.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

void CountScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans)
        ErrorExit(cinfo);
}

// One CMYK pixel (as libjpeg delivers it) to blue, green, red. Adobe writes
// the inks inverted, so then 255 means no ink.
inline void CmykToBgr(const uint8_t* cmyk, bool inverted, uint8_t* bgr) {
    uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted)
        c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
}

// Reads the markers up to the first scan and checks the size; errors jump to
// the caller's setjmp.
bool ReadHeader(jpeg_decompress_struct& cinfo, const uint8_t* data, size_t size) {
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxWorkingMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    return WithinContainerLimits(cinfo.image_width, cinfo.image_height);
}

bool RunHeaderOnly(jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data,
                   size_t size) {
    if (setjmp(err.jump))
        return false;
    return ReadHeader(cinfo, data, size);
}

// The decoding itself; only trivially destructible objects live here, as
// error_exit may jump out of any libjpeg call. scratch is owned by the caller.
// Decodes the rows of a 24-bit picture band by band into the columns the
// plan keeps, through a buffer of one band's full rows.
// Runs of consecutive columns (first, count); owned by the caller, like the
// scratch rows, as error_exit may jump out of any libjpeg call here.
using ColumnRuns = std::vector<std::pair<uint32_t, uint32_t>>;

bool ReadSparse(jpeg_decompress_struct& cinfo, SparsePicture& plan, std::vector<uint8_t>& scratch,
                ColumnRuns& runs) {
    uint32_t xOffset = 0;  // picture column of the first decoded one
    const uint32_t height = cinfo.output_height;
    // Rows above the first band that keeps pixels and below the last one are
    // skipped (entropy decoded only); columns outside the kept ones, with a
    // margin, are cropped away.
    size_t firstKept = plan.bands.size(), endKept = 0;
    uint32_t left = cinfo.output_width, right = 0;
    for (size_t b = 0; b < plan.bands.size(); ++b)
        if (!plan.bands[b].columns.empty()) {
            firstKept = std::min(firstKept, b);
            endKept = b + 1;
            left = std::min(left, plan.bands[b].columns.front());
            right = std::max(right, plan.bands[b].columns.back() + 1);
        }
    if (firstKept < endKept) {
        // The margin keeps the kept columns away from the crop's edges, where
        // chroma upsampling would lack its outer neighbour; libjpeg widens
        // the crop further to whole blocks.
        constexpr uint32_t kMargin = 32;
        JDIMENSION x = left > kMargin ? left - kMargin : 0;
        JDIMENSION w = std::min(cinfo.output_width, right + kMargin) - x;
        if (x > 0 || w < cinfo.output_width)
            jpeg_crop_scanline(&cinfo, &x, &w);
        xOffset = x;
    }
    const uint32_t width = cinfo.output_width;
    const size_t rowBytes = size_t{width} * 3;
    scratch.resize(rowBytes * plan.bandRows);
    JSAMPROW rows[16];
    if (firstKept < endKept && firstKept > 0) {
        const JDIMENSION skip = JDIMENSION(firstKept * plan.bandRows);
        if (jpeg_skip_scanlines(&cinfo, skip) != skip)
            return false;
    }
    for (size_t b = firstKept; b < endKept; ++b) {
        SparsePicture::Band& band = plan.bands[b];
        const uint32_t first = uint32_t(b) * plan.bandRows;
        const uint32_t count = std::min(plan.bandRows, height - first);
        while (cinfo.output_scanline < first + count) {
            const uint32_t at = cinfo.output_scanline - first;
            const uint32_t n = std::min<uint32_t>(16, count - at);
            for (uint32_t i = 0; i < n; ++i)
                rows[i] = scratch.data() + rowBytes * (at + i);
            if (jpeg_read_scanlines(&cinfo, rows, n) == 0)
                return false;
        }
        if (band.columns.empty())
            continue;
        // Runs of consecutive kept columns, copied whole.
        runs.clear();
        for (size_t i = 0; i < band.columns.size(); ++i) {
            if (i > 0 && band.columns[i] == band.columns[i - 1] + 1)
                ++runs.back().second;
            else
                runs.emplace_back(band.columns[i] - xOffset, 1);
        }
        const size_t kept = 3 * band.columns.size();
        for (uint32_t r = 0; r < count; ++r) {
            const uint8_t* src = scratch.data() + rowBytes * r;
            uint8_t* dst = band.pixels.Row(r);
            for (const auto& [x, n] : runs) {
                const uint8_t* from = src + 3 * size_t{x};
                const size_t bytes = 3 * size_t{n};
                if (bytes <= 12) {
                    for (size_t i = 0; i < bytes; ++i)
                        dst[i] = from[i];
                } else {
                    std::memcpy(dst, from, bytes);
                }
                dst += bytes;
            }
            std::memset(band.pixels.Row(r) + kept, 0, band.pixels.GetRowStride() - kept);
        }
    }
    // The rows below the kept ones are only entropy decoded, so that a file
    // cut short there still fails, as its whole decoding does (libjpeg skips
    // a last stretch reaching the end without reading it: the last row is
    // read).
    if (cinfo.output_scanline + 1 < height) {
        const JDIMENSION rest = height - cinfo.output_scanline - 1;
        if (jpeg_skip_scanlines(&cinfo, rest) != rest)
            return false;
    }
    rows[0] = scratch.data();
    while (cinfo.output_scanline < height)
        if (jpeg_read_scanlines(&cinfo, rows, 1) == 0)
            return false;
    return true;
}

// sparse: when set, a 24-bit picture is offered to its planner and, when the
// plan is taken, decoded into its bands instead of out.
bool Run(jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, size_t size,
         CStdImage& out, std::vector<uint8_t>& scratch, const SparsePlanner* planner = nullptr,
         SparsePicture* sparse = nullptr, ColumnRuns* runs = nullptr) {
    if (setjmp(err.jump))
        return false;
    if (!ReadHeader(cinfo, data, size))
        return false;

    bool grey = false, cmyk = false;
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo.out_color_space = JCS_GRAYSCALE;
            grey = true;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            cinfo.out_color_space = JCS_EXT_BGR;
            break;
    }
    jpeg_start_decompress(&cinfo);
    const uint32_t width = cinfo.output_width, height = cinfo.output_height;
    if (sparse && planner && runs && !grey && !cmyk) {
        sparse->width = width;
        sparse->height = height;
        if ((*planner)(width, height, *sparse) && FinishBands(*sparse)) {
            if (!ReadSparse(cinfo, *sparse, scratch, *runs))
                return false;
            jpeg_finish_decompress(&cinfo);
            return true;
        }
        sparse->bands.clear();
    }
    // out holds the caller's picture to reuse, if any: kept when it has this
    // size at 24 bits (every byte is written below), replaced otherwise.
    const bool reusable = !grey && !out.IsEmpty() && out.GetWidth() == width &&
                          out.GetHeight() == height && out.GetBits() == 24 &&
                          out.GetPalette().empty();
    if (!reusable && !out.AllocUninitialised(width, height, grey ? 8 : 24))
        return false;
    if (cmyk) {
        // Only now, when the picture's own allocation succeeded.
        scratch.resize(size_t{width} * 4);
    }
    const bool inverted = cinfo.saw_Adobe_marker;

    const size_t used = size_t{width} * (grey ? 1 : 3);
    JSAMPROW rows[16];
    while (cinfo.output_scanline < height) {
        const uint32_t first = cinfo.output_scanline;
        if (cmyk) {
            JSAMPROW row = scratch.data();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                return false;
            uint8_t* dst = out.Row(first);
            for (uint32_t x = 0; x < width; ++x)
                CmykToBgr(&scratch[4 * x], inverted, dst + 3 * x);
            continue;
        }
        const uint32_t count = std::min<uint32_t>(16, height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = out.Row(first + i);
        if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
            return false;
    }
    // Padding bytes at the end of each row are part of the container.
    for (uint32_t y = 0; y < height; ++y)
        std::memset(out.Row(y) + used, 0, out.GetRowStride() - used);
    jpeg_finish_decompress(&cinfo);
    return true;
}

// The setup and clean-up around Run shared by both entry points.
template <class Body>
bool WithDecompressor(Body&& body) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = ErrorExit;
    err.base.emit_message = EmitMessage;
    err.base.output_message = OutputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = CountScans;
    cinfo.progress = &progress;
    bool ok = false;
    try {
        ok = body(cinfo, err);
    } catch (...) {  // out of memory for a scratch row; libjpeg still needs its cleanup
        ok = false;
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

bool ReadJpegSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (!data || size < 4)
        return false;
    return WithDecompressor([&](jpeg_decompress_struct& cinfo, ErrorManager& err) {
        if (!RunHeaderOnly(cinfo, err, data, size))
            return false;
        // The picture is decoded at scale 1: its size is the frame's.
        width = cinfo.image_width;
        height = cinfo.image_height;
        return true;
    });
}

bool DecodeJpegSparse(const uint8_t* data, size_t size, const SparsePlanner& planner,
                      SparsePicture& out, SparsePicture* reuse) {
    if (!data || size < 4)
        return false;
    SparsePicture result;
    if (reuse) {
        // Only the bands' memory is taken over; the plan starts empty.
        result.bands = std::move(reuse->bands);
        result.memory = std::move(reuse->memory);
        *reuse = SparsePicture();
        for (SparsePicture::Band& band : result.bands)
            band.columns.clear();
    }
    CStdImage whole;
    std::vector<uint8_t> scratch;
    ColumnRuns runs;
    const bool ok = WithDecompressor([&](jpeg_decompress_struct& cinfo, ErrorManager& err) {
        return Run(cinfo, err, data, size, whole, scratch, &planner, &result, &runs);
    });
    if (!ok)
        return false;
    if (!result.IsSparse()) {
        result = SparsePicture();
        result.width = whole.GetWidth();
        result.height = whole.GetHeight();
        result.whole = std::move(whole);
    }
    out = std::move(result);
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, CStdImage& image, CStdImage* reuse) {
    if (!data || size < 4)
        return false;
    CStdImage decoded;
    if (reuse)
        decoded = std::move(*reuse);
    std::vector<uint8_t> scratch;
    const bool ok = WithDecompressor([&](jpeg_decompress_struct& cinfo, ErrorManager& err) {
        return Run(cinfo, err, data, size, decoded, scratch);
    });
    if (reuse)
        reuse->Empty();
    if (!ok)
        return false;
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
