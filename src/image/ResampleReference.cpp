/*
 * Resamples a CStdImage by inverse mapping. Each destination pixel is taken back, relative to the
 * destination centre, to a source position around (cx, cy), divided by the scale and, in
 * ScaleAndRotateFixed, rotated by angle. A position judged inside is sampled by Bilinear through
 * BorderedSource, and one outside gets background outright. The result is built in a separate
 * image and given the source palette before it is moved into dest, so dest is untouched on every
 * false return.
 */
#include "ResampleReference.h"

#include <cmath>

namespace pelorin::reference {
namespace {

// The source as the resampling sees it: one pixel of background all around.
struct BorderedSource {
    const CStdImage& img;
    uint32_t background;
    uint32_t operator()(int x, int y) const {
        // The unsigned sides are cast to int for the test, so the neighbours at -1 and at width or
        // height land here and read as background.
        if (x < 0 || y < 0 || x >= int(img.GetWidth()) || y >= int(img.GetHeight()))
            return background;
        return img.GetPixelFast(x, y);
    }
};

// Bilinear value at (xs, ys); channels of 24-bit pixels are rounded to the
// nearest, 8-bit and 1-bit values truncated.
uint32_t Bilinear(const BorderedSource& p, double xs, double ys, uint16_t bits) {
    const double fx0 = std::floor(xs), fy0 = std::floor(ys);
    const int x0 = int(fx0), y0 = int(fy0);
    const double fx = xs - fx0, fy = ys - fy0;
    const uint32_t a = p(x0, y0), b = p(x0 + 1, y0), c = p(x0, y0 + 1), d = p(x0 + 1, y0 + 1);
    const int channels = bits == 24 ? 3 : 1;
    uint32_t out = 0;
    for (int ch = 0; ch < channels; ++ch) {
        const int s = 8 * ch;
        const double va = (a >> s) & 0xFF, vb = (b >> s) & 0xFF;
        const double vc = (c >> s) & 0xFF, vd = (d >> s) & 0xFF;
        const double v = (1 - fy) * ((1 - fx) * va + fx * vb) + fy * ((1 - fx) * vc + fx * vd);
        // A sum of 127.5 becomes 128 in a 24-bit channel but 127 at 8 bits; a 1-bit blend of 0.75
        // becomes 0.
        const uint32_t byte = bits == 24 ? uint32_t(int(v + 0.5)) : uint32_t(int(v));
        out |= byte << s;
    }
    return out;
}

// Cuts the caller's background to what the depth holds: the low 24 bits, the low byte, or 1 for
// any non-zero value at 1 bit.
uint32_t BackgroundFor(uint16_t bits, uint32_t background) {
    if (bits == 24)
        return background & 0xFFFFFFu;
    if (bits == 8)
        return background & 0xFFu;
    return background != 0 ? 1u : 0u;
}

}  // namespace

bool ScaleFixed(const CStdImage& source, CStdImage& dest, double cx, double cy, int newWidth,
                int newHeight, double scaleX, double scaleY, uint32_t background) {
    const uint16_t bits = source.GetBits();
    // Only 8 and 24 bits are scaled here; a 1-bit source gives false.
    if (source.IsEmpty() || (bits != 8 && bits != 24))
        return false;
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    CStdImage out;
    if (!out.Alloc(uint32_t(newWidth), uint32_t(newHeight), bits))
        return false;
    const BorderedSource p{source, BackgroundFor(bits, background)};
    const double w = source.GetWidth(), h = source.GetHeight();
    // These are integer halves: for newWidth 5, hw is 2, so i = 0 maps to cx - 2 / scaleX and i =
    // 2 maps to cx itself.
    const int hw = newWidth / 2, hh = newHeight / 2;
    for (int j = 0; j < newHeight; ++j) {
        for (int i = 0; i < newWidth; ++i) {
            const double xs = (i - hw) / scaleX + cx;
            const double ys = (j - hh) / scaleY + cy;
            const double tx = std::trunc(xs), ty = std::trunc(ys);
            // Truncation toward zero lets xs = -0.5 count as inside. Bilinear then weighs in the
            // background neighbour at x = -1, which blends the edge with background.
            const bool inside = tx >= 0 && tx <= w - 1 && ty >= 0 && ty <= h - 1;
            out.SetPixelFast(i, j, inside ? Bilinear(p, xs, ys, bits) : p.background);
        }
    }
    out.SetPalette(source.GetPalette());
    dest = std::move(out);
    return true;
}

bool ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, double cx, double cy,
                         int newWidth, int newHeight, double scaleX, double scaleY, double angle,
                         uint32_t background) {
    const uint16_t bits = source.GetBits();
    if (source.IsEmpty() || (bits != 1 && bits != 8 && bits != 24))
        return false;
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    CStdImage out;
    if (!out.Alloc(uint32_t(newWidth), uint32_t(newHeight), bits))
        return false;
    const BorderedSource p{source, BackgroundFor(bits, background)};
    const double w = source.GetWidth(), h = source.GetHeight();
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < newHeight; ++j) {
        for (int i = 0; i < newWidth; ++i) {
            // The integer divisions happen before the conversion to double, as hw and hh do in
            // ScaleFixed.
            const double dx = i - newWidth / 2, dy = j - newHeight / 2;
            const double xs = (dx * c - dy * s) / scaleX + cx;
            const double ys = (dy * c + dx * s) / scaleY + cy;
            // The exact position is tested here, without truncation, so xs = -0.5 is outside and
            // gets plain background.
            const bool inside = xs >= 0 && xs <= w - 1 && ys >= 0 && ys <= h - 1;
            out.SetPixelFast(i, j, inside ? Bilinear(p, xs, ys, bits) : p.background);
        }
    }
    out.SetPalette(source.GetPalette());
    dest = std::move(out);
    return true;
}

}  // namespace pelorin::reference
