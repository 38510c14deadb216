/*
 * Turns a held picture of any depth into top-first red, green, blue rows and hands them to a row
 * sink: WritePictureRows wraps CopyRgbRows as the band filler that WritePicture calls.
 */
#include "PictureRows.h"

#include <algorithm>
#include <vector>

#include "RowBands.h"

namespace pelorin {

// rgb must hold count * width * 3 bytes, rows packed with no padding; with a width of 100, row y0
// + 2 starts at byte 600.
void CopyRgbRows(const CStdImage& picture, int y0, int count, uint8_t* rgb) {
    const int w = static_cast<int>(picture.GetWidth());
    const std::vector<uint32_t>& palette = picture.GetPalette();
    for (int y = y0; y < y0 + count; ++y) {
        uint8_t* dst = rgb + static_cast<size_t>(y - y0) * w * 3;
        // 24-bit rows are stored blue, green, red, so the bytes are swapped; other depths look up
        // the palette, whose entries keep red in bits 16 to 23.
        if (picture.GetBits() == 24) {
            const uint8_t* src = picture.Row(static_cast<uint32_t>(y));  // blue, green, red
            for (int x = 0; x < w; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            continue;
        }
        for (int x = 0; x < w; ++x, dst += 3) {
            const uint32_t index = picture.GetPixelFast(x, y);
            const uint32_t v = index < palette.size() ? palette[index] : 0;
            dst[0] = static_cast<uint8_t>(v >> 16);
            dst[1] = static_cast<uint8_t>(v >> 8);
            dst[2] = static_cast<uint8_t>(v);
        }
    }
}

bool WritePictureRows(const CStdImage& picture, double dpi, RowSink& sink) {
    if (picture.IsEmpty())
        return false;
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    // Bands of about kBandBytes, as a held picture has always been handed
    // over: a PNG or PDF of it stays the same file.
    const RowSource rows{
        [&picture](int y0, int count, uint8_t* rgb) { CopyRgbRows(picture, y0, count, rgb); },
        std::min(BandRowsOf(w), h)};
    return WritePicture(sink, w, h, dpi, rows);
}

}  // namespace pelorin
