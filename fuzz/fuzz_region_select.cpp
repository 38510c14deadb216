// The region selection from any seed on any picture: it must end, stay within
// the picture and the mask, and leave only the mask's four kinds of texel.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "SelectionMask.h"

using pelorin::kTexelSide;
using pelorin::Rgba;
using pelorin::SelectionMask;
using pelorin::TexelPicture;

namespace {

int16_t Read16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Bytes after the header are a bit picture, each bit a square of cell x cell
// texels that matches (black) or not (white), repeated over the texels.
void Paint(TexelPicture& texels, const uint8_t* bits, size_t count, int cell) {
    const size_t nbits = count * 8;
    const int across = (kTexelSide + cell - 1) / cell;
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c) {
            bool black = false;
            if (nbits) {
                const size_t bit = (static_cast<size_t>(r / cell) * across + c / cell) % nbits;
                black = (bits[bit / 8] >> (bit % 8)) & 1;
            }
            texels.Set(r, c, black ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
        }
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
    const TexelPicture& m = mask.Picture();
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c) {
            const Rgba t = m.Get(r, c);
            const bool known = t == SelectionMask::kCleared || t == SelectionMask::kContour ||
                               t == SelectionMask::kBorder ||
                               t == Rgba{255, 0, 255, SelectionMask::kSelectedAlpha};
            if (!known)
                std::abort();
        }
    return 0;
}
