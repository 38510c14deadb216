/*
 * Reference pixel operations on CStdImage that touch one pixel at a time through GetPixelFast and
 * SetPixelFast, reading each channel byte out of the packed pixel value and writing it back. The
 * two-picture operations first require equal width, height and depth, and a mismatched pair counts
 * as success only when both pictures are empty. The one-picture operations refuse empty and 1-bit
 * pictures. The shifts build a new picture of the same size and depth, carry over the palette and
 * move it into the caller's picture.
 */
#include "PixelOpsReference.h"

#include <cstdint>

namespace pelorin::reference {
namespace {

// Two pictures are paired pixel by pixel only when width, height and bit depth all match.
bool SameGeometry(const CStdImage& a, const CStdImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           a.GetBits() == b.GetBits();
}

uint8_t ClampByte(int64_t v) {
    // Clamps to 0..255: 250 + 10 = 260 gives 255, and 5 - 20 = -15 gives 0.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ((v mod n) + n) mod n without overflow for any int v.
uint32_t Wrap(int64_t v, uint32_t n) {
    // The remainder takes the sign of v, so a negative one is lifted by n: v = -3 and n = 5 give r
    // = -3 and a result of 2.
    const int64_t r = v % static_cast<int64_t>(n);
    return static_cast<uint32_t>(r < 0 ? r + n : r);
}

// Calls fn(byte&) for every channel byte of an 8- or 24-bit picture.
template <class Fn>
void ForEachChannelByte(CStdImage& img, Fn fn) {
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            uint32_t v = img.GetPixelFast(int(x), int(y));
            // Channel byte c sits at bits 8c to 8c+7, with three channels at 24 bits and one
            // otherwise; the callers keep 1-bit pictures out.
            const int channels = img.GetBits() == 24 ? 3 : 1;
            for (int c = 0; c < channels; ++c) {
                uint8_t b = static_cast<uint8_t>(v >> (8 * c));
                fn(b);
                // Clears byte c and puts the changed value back, leaving the other bytes as they
                // were.
                v = (v & ~(0xFFu << (8 * c))) | (uint32_t{b} << (8 * c));
            }
            img.SetPixelFast(int(x), int(y), v);
        }
    }
}

}  // namespace

bool CopyMixe(CStdImage& img, const CStdImage& other, float factor) {
    // A mismatch or a 1-bit picture changes nothing.
    if (!SameGeometry(img, other) || img.GetBits() == 1)
        return img.IsEmpty() && other.IsEmpty();
    const double f = factor;
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            const uint32_t t = img.GetPixelFast(int(x), int(y));
            const uint32_t o = other.GetPixelFast(int(x), int(y));
            uint32_t out = 0;
            for (int c = 0; c < (img.GetBits() == 24 ? 3 : 1); ++c) {
                const double tb = (t >> (8 * c)) & 0xFF, ob = (o >> (8 * c)) & 0xFF;
                // Weight f goes to this picture and 1 - f to the other: f = 0.25, this 200 and
                // other 100 give 75 + 50 = 125.
                const double v = (1.0 - f) * ob + f * tb;
                // NaN gives 0, out-of-range values are clamped, and in-range values are truncated,
                // not rounded.
                const uint8_t b = v != v ? 0 : v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(int(v));
                out |= uint32_t{b} << (8 * c);
            }
            img.SetPixelFast(int(x), int(y), out);
        }
    }
    return true;
}

bool CopyDisplace(CStdImage& img, int dx, int dy) {
    if (img.IsEmpty())
        return false;
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    CStdImage out(w, h, img.GetBits(), 0);
    if (out.IsEmpty())
        return false;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // A source pixel at x lands at x - dx: with dx = 2, pixel 5 goes to 3.
            int64_t tx = int64_t(x) - dx, ty = int64_t(y) - dy;
            if (img.GetBits() == 24) {
                // At 24 bits, pixels pushed past an edge are dropped and the uncovered band keeps
                // the value out was constructed with; other depths wrap around as in
                // CopyDisplaceCyclic.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                    continue;
            } else {
                tx = Wrap(tx, w);
                ty = Wrap(ty, h);
            }
            out.SetPixelFast(int(tx), int(ty), img.GetPixelFast(int(x), int(y)));
        }
    }
    out.SetPalette(img.GetPalette());
    img = std::move(out);
    return true;
}

bool CopyDisplaceCyclic(CStdImage& img, int dx, int dy) {
    if (img.IsEmpty())
        return false;
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    CStdImage out(w, h, img.GetBits(), 0);
    if (out.IsEmpty())
        return false;
    // Every depth wraps here: with w = 10 and dx = 2, pixel 0 lands at 8.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            out.SetPixelFast(int(Wrap(int64_t(x) - dx, w)), int(Wrap(int64_t(y) - dy, h)),
                             img.GetPixelFast(int(x), int(y)));
    out.SetPalette(img.GetPalette());
    img = std::move(out);
    return true;
}

bool CopyRedChannel(CStdImage& img, const CStdImage& other) {
    if (!SameGeometry(img, other) || img.GetBits() != 24)
        return img.IsEmpty() && other.IsEmpty();
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            const uint32_t t = img.GetPixelFast(int(x), int(y));
            const uint32_t o = other.GetPixelFast(int(x), int(y));
            // Keeps the low two bytes of this picture and takes bits 16 to 23 from the other.
            img.SetPixelFast(int(x), int(y), (t & 0x00FFFFu) | (o & 0xFF0000u));
        }
    return true;
}

bool ApplyBias(CStdImage& img, int16_t delta) {
    if (img.IsEmpty() || img.GetBits() == 1)
        return false;
    ForEachChannelByte(img, [delta](uint8_t& b) { b = ClampByte(int64_t{b} + delta); });
    return true;
}

bool ScaleIntensity(CStdImage& img, float factor) {
    if (img.IsEmpty() || img.GetBits() == 1)
        return false;
    const double f = factor;
    ForEachChannelByte(img, [f](uint8_t& b) {
        const double v = b * f;
        // Negative products and NaN give 0.
        if (v < 0 || v != v)
            b = 0;
        else if (v > 255)
            b = 255;
        else
            b = static_cast<uint8_t>(static_cast<int>(v + 0.5));
    });
    return true;
}

}  // namespace pelorin::reference
