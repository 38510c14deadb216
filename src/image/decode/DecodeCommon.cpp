/*
 * Palette helpers for the readers. HighestIndex scans a 1- or 8-bit picture for the largest index
 * its pixels use, CoverUsedIndices pads a short palette with black up to that index, and GreyRamp
 * builds a 256-entry grey palette.
 */
#include "DecodeCommon.h"

#include <algorithm>

namespace pelorin::decode {

uint32_t HighestIndex(const CStdImage& image) {
    if (image.IsEmpty())
        return 0;
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    if (image.GetBits() == 8) {
        uint8_t highest = 0;
        // Stops once 255 appears, since no index can be higher.
        for (uint32_t y = 0; y < h && highest != 255; ++y) {
            const uint8_t* row = image.Row(y);
            // Only the first w bytes are scanned, so row padding is ignored.
            highest = std::max(highest, *std::max_element(row, row + w));
        }
        return highest;
    }
    if (image.GetBits() == 1) {
        const size_t fullBytes = w / 8;
        // Keeps the top w % 8 bits of the last partial byte, e.g. 0xC0 for w = 10, so padding bits
        // never count as index 1.
        const uint8_t tailMask = static_cast<uint8_t>(0xFF00u >> (w % 8));
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = image.Row(y);
            for (size_t i = 0; i < fullBytes; ++i)
                if (row[i])
                    return 1;
            if ((w % 8) && (row[fullBytes] & tailMask))
                return 1;
        }
    }
    return 0;
}

void CoverUsedIndices(CStdImage& image) {
    if (image.GetBits() != 1 && image.GetBits() != 8)
        return;
    const size_t full = size_t{1} << image.GetBits();
    // A full-size palette already covers every index, so the scan is skipped.
    if (image.GetPalette().size() >= full)
        return;
    const size_t needed = size_t{HighestIndex(image)} + 1;
    if (needed <= image.GetPalette().size())
        return;
    std::vector<uint32_t> palette = image.GetPalette();
    // New entries are 0, black.
    palette.resize(needed, 0);
    image.SetPalette(std::move(palette));
}

std::vector<uint32_t> GreyRamp() {
    std::vector<uint32_t> ramp(256);
    for (uint32_t i = 0; i < 256; ++i)
        ramp[i] = Rgb(i, i, i);
    return ramp;
}

}  // namespace pelorin::decode
