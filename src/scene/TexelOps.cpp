/*
 * Turns view positions into texel positions and changes a picture's texels in place: the brush,
 * the colour match, mirror, transpose and the transparency values. Every function works straight
 * on the 512 x 512 texels, with row 0 at the bottom. ViewPointToTexel is the one the brush uses,
 * and TexelUnderPoint is the one the eyedropper and the magic wand use. ColourRange works out the
 * match bounds once, so the loops in the selection code do not redo them for each texel.
 */
#include "TexelOps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelorin {

// Worked example: zoom 2, no pan, x = y = 300 gives column trunc(44 / 2 + 256) = 278, topRow 278
// and row 234; a value of -0.5 truncates to 0, so a point just off the left edge still lands in
// column 0.
TexelPoint ViewPointToTexel(int x, int y, const ImageViewTransform& view) {
    const double zoom = view.imageZoom;
    // Truncation toward zero, saturated so a wild zoom cannot overflow.
    auto trunc = [](double v) {
        // A NaN also fails v > -1e9, so a zero or NaN zoom gives the low limit instead of
        // undefined behaviour.
        if (!(v > -1e9))
            return -1000000000;
        if (v > 1e9)
            return 1000000000;
        return static_cast<int>(v);
    };
    TexelPoint p;
    p.column = trunc((x - 256) / zoom - static_cast<double>(view.imagePanX) + 256.0);
    p.topRow = trunc((y - 256) / zoom + static_cast<double>(view.imagePanY) + 256.0);
    p.row = kTexelSide - p.topRow;
    return p;
}

// This one samples the pixel's centre and floors, so a point left of the picture gives column -1
// and not 0. Example at zoom 1 without pan: x = 10, y = 0 gives column floor(10.5) = 10 and row
// floor(256 + 255.5) = 511.
TexelPoint TexelUnderPoint(int x, int y, const ImageViewTransform& view) {
    const double zoom = view.imageZoom;
    auto floorSaturated = [](double v) {
        if (!(v > -1e9))
            return -1000000000;
        if (v > 1e9)
            return 1000000000;
        return static_cast<int>(std::floor(v));
    };
    TexelPoint p;
    p.column = floorSaturated((x + 0.5 - 256) / zoom - static_cast<double>(view.imagePanX) + 256.0);
    p.row = floorSaturated(256.0 - (y + 0.5 - 256) / zoom - static_cast<double>(view.imagePanY));
    p.topRow = kTexelSide - p.row;
    return p;
}

// Example: width 5 gives hw 2, so columns centre - 2 to centre + 1 are covered; four columns, not
// five.
bool PaintBrush(TexelPicture& texels, const TexelPoint& centre, int width, int height, Rgb colour,
                int mode) {
    const int hw = width / 2;
    const int hh = height / 2;
    const int c0 = std::max(0, centre.column - hw);
    const int c1 = std::min(kTexelSide, centre.column + hw);
    // Rows are counted from the bottom, so the brush's top-based centre is turned into a row as
    // 512 - topRow.
    const int r0 = std::max(0, kTexelSide - centre.topRow - hh);
    const int r1 = std::min(kTexelSide, kTexelSide - centre.topRow + hh);
    // This is empty when the brush lies wholly outside the picture, or when width or height is
    // below 2.
    if (r0 >= r1 || c0 >= c1)
        return false;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            uint8_t* t = texels.At(r, c);
            switch (mode) {
                case BRUSH_ERASE:
                    t[3] = 0;
                    break;
                case BRUSH_PAINT:
                    t[0] = colour.r, t[1] = colour.g, t[2] = colour.b, t[3] = 255;
                    break;
                case BRUSH_MAGENTA:
                    t[0] = 255, t[1] = 0, t[2] = 255, t[3] = 255;
                    break;
                default:
                    // An unknown mode gives false at the first texel, before anything has been
                    // changed.
                    return false;
            }
        }
    return true;
}

ColourRange::ColourRange(Rgb reference, const std::array<int, 3>& tolerance) {
    const int ref[3] = {reference.r, reference.g, reference.b};
    for (int k = 0; k < 3; ++k) {
        // In 64 bits: a tolerance near the int limits must not overflow.
        m_lo[k] = static_cast<int>(std::max<int64_t>(0, int64_t{ref[k]} - tolerance[k]));
        // Example: a reference of 250 with tolerance 10 gives [240, 255].
        m_hi[k] = static_cast<int>(std::min<int64_t>(255, int64_t{ref[k]} + tolerance[k]));
    }
}

bool ColourMatches(const uint8_t* texel, Rgb reference, const std::array<int, 3>& tolerance) {
    return ColourRange(reference, tolerance).Matches(texel);
}

void MirrorTexels(TexelPicture& texels) {
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide / 2; ++c) {
            const Rgba left = texels.Get(r, c);
            texels.Set(r, c, texels.Get(r, kTexelSide - 1 - c));
            texels.Set(r, kTexelSide - 1 - c, left);
        }
}

void TransposeTexels(TexelPicture& texels) {
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = r + 1; c < kTexelSide; ++c) {
            const Rgba a = texels.Get(r, c);
            texels.Set(r, c, texels.Get(c, r));
            texels.Set(c, r, a);
        }
}

int TransparencyForSlider(int v) {
    // v = 99 gives 252, the top of a layer's transparency range.
    return static_cast<int>(v * 2.55);
}

uint8_t AlphaForSlider(int v) {
    // Taken modulo 256, as the byte it is stored in.
    return static_cast<uint8_t>(static_cast<int>(255.0 - v * 2.55) & 0xFF);
}

// Not every value is stored by some slider position: 2 comes from v = 1 and gives alpha
// trunc(252.45) = 252, but 3 is skipped (v = 1 gives 2, v = 2 gives 5), so it falls through to 255
// - 3 = 252.
int AlphaForTransparency(int transparency) {
    if (transparency <= 0 || transparency >= 255)
        return -1;
    for (int v = 0; v < 100; ++v)
        if (TransparencyForSlider(v) == transparency)
            return AlphaForSlider(v);
    return 255 - transparency;
}

// Texels keyed out with alpha 0 keep alpha 0, so the picture's holes survive a change of
// transparency.
void SetVisibleAlpha(TexelPicture& texels, uint8_t alpha) {
    uint8_t* t = texels.Data();
    for (size_t i = 3; i < TexelPicture::Size(); i += 4)
        if (t[i] != 0)
            t[i] = alpha;
}

}  // namespace pelorin
