// The region selection from any seed on any picture: it must end, stay within
// the picture and the mask, and leave only the mask's four kinds of texel.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "SelectionMask.h"

using pelorin::kTexelSide;
using pelorin::SelectionMask;
using pelorin::TexelPicture;

namespace {

int16_t Read16(const uint8_t* p) {
    return static_cast<int16_t>(pelorin::Le16(p));
}

// Bytes after the header are a bit picture, each bit a square of cell x cell
// texels that matches (black) or not (white), repeated over the texels.
void Paint(TexelPicture& texels, const uint8_t* bits, size_t count, int cell) {
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    const size_t nbits = count * 8;
    const int across = (kTexelSide + cell - 1) / cell;
    uint8_t* t = texels.Data();
    for (int r = 0; r < kTexelSide; ++r) {
        const size_t rowBit = static_cast<size_t>(r / cell) * across;
        for (int c = 0; c < kTexelSide; ++c, t += 4) {
            bool black = false;
            if (nbits) {
                const size_t bit = (rowBit + c / cell) % nbits;
                black = (bits[bit / 8] >> (bit % 8)) & 1;
            }
            std::memcpy(t, black ? kBlack : kWhite, 4);
        }
    }
}

// The mask holds only its four kinds of texel.
bool KnownMaskTexel(const uint8_t* t) {
    if (t[0] != 255)
        return false;
    if (t[1] == 255)
        return t[2] == 0 && t[3] == 255;  // border
    if (t[1] != 0)
        return false;
    if (t[2] == 0)
        return t[3] == 255;  // contour
    return t[2] == 255 && (t[3] == 0 || t[3] == SelectionMask::kSelectedAlpha);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    const int seedColumn = Read16(data);
    const int seedRow = Read16(data + 2);
    const int cell = 1 + data[4] % 16;
    const int tolerance = data[5];
    static TexelPicture texels;
    Paint(texels, data + 6, size - 6, cell);
    static SelectionMask mask;
    mask.SelectRegion(texels, {0, 0, 0}, {tolerance, tolerance, tolerance}, seedColumn, seedRow);
    const uint8_t* m = mask.Picture().Data();
    for (size_t i = 0; i < TexelPicture::Size(); i += 4)
        if (!KnownMaskTexel(m + i))
            std::abort();
    return 0;
}
