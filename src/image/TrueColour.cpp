/*
 * Expands palette pictures for the 24-bit and blending paths, taking each picture by value and
 * handing it back unchanged when there is nothing to convert. ToTrueColour maps every 1- or 8-bit
 * index through a 256-entry colour table into 24-bit pixels. WidenOneBit turns 1-bit pixels into
 * 8-bit indices 0 and 255 under a palette that blends the two original colours in 256 steps.
 */
#include "TrueColour.h"

#include <algorithm>

namespace pelorin {

CImage ToTrueColour(CImage picture) {
    if (picture.IsEmpty() || picture.GetBits() == 24)
        return picture;
    const uint16_t bits = picture.GetBits();
    if (bits != 8 && bits != 1)
        return CImage();
    const std::vector<uint32_t>& palette = picture.GetPalette();
    uint32_t colour[256];
    for (uint32_t i = 0; i < 256; ++i) {
        // Fallback for indices the palette does not cover: any non-zero 1-bit index is white, and
        // an 8-bit index i is grey with all three channels i (e.g. 7 → 0x070707); real palette
        // entries override it, with their top byte masked off.
        const uint32_t grey = bits == 1 ? (i ? 0xFFFFFFu : 0u) : (i << 16) | (i << 8) | i;
        colour[i] = i < palette.size() ? palette[i] & 0xFFFFFFu : grey & 0xFFFFFFu;
    }
    CImage out;
    if (!out.Alloc(picture.GetWidth(), picture.GetHeight(), 24))
        return CImage();
    const int w = static_cast<int>(picture.GetWidth());
    for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
        uint8_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour[picture.GetPixelFast(x, static_cast<int>(y))];
            // Bytes go out low byte first, so with 0xRRGGBB packing each pixel is stored blue,
            // green, red.
            dst[3 * x] = static_cast<uint8_t>(c);
            dst[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            dst[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return out;
}

}  // namespace pelorin

namespace pelorin {

CImage WidenOneBit(CImage picture) {
    if (picture.IsEmpty() || picture.GetBits() != 1)
        return picture;
    const std::vector<uint32_t>& two = picture.GetPalette();
    const uint32_t c0 = two.size() > 0 ? two[0] & 0xFFFFFFu : 0x000000u;
    const uint32_t c1 = two.size() > 1 ? two[1] & 0xFFFFFFu : 0xFFFFFFu;
    std::vector<uint32_t> ramp(256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t colour = 0;
        for (int shift : {0, 8, 16}) {
            const uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
            // Rounded linear blend per channel, e.g. channels 0 and 255 at i = 128 give (0 + 32640
            // + 127) / 255 = 128, so entry 0 is the first colour and entry 255 the second.
            colour |= ((a * (255 - i) + b * i + 127) / 255) << shift;
        }
        ramp[i] = colour;
    }
    CImage out;
    if (!out.AllocUninitialised(picture.GetWidth(), picture.GetHeight(), 8))
        return CImage();
    const int w = static_cast<int>(picture.GetWidth());
    for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
        uint8_t* dst = out.Row(y);
        const uint8_t* src = picture.Row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1u ? 255 : 0;
        // Padding past the width is zeroed because the rows were allocated uninitialised.
        std::fill(dst + w, dst + out.GetRowStride(), uint8_t{0});
    }
    out.SetPalette(std::move(ramp));
    return out;
}

}  // namespace pelorin
