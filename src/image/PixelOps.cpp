// The container's own pixel operations: blending, shifting, the red channel
// copy, brightness and contrast. Each works on whole rows through row
// pointers; per-byte arithmetic is done once into a lookup table outside the
// loops, and large pictures are split by rows over the cores.
//
// Plain per-pixel versions of the same operations live in PixelOpsReference
// and must give identical bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "IplMessage.h"
#include "ParallelRows.h"
#include "StdImage.h"

namespace {

using ByteLut = std::array<uint8_t, 256>;

size_t UsedRowBytes(const CStdImage& img) {
    return (static_cast<size_t>(img.GetWidth()) * img.GetBits() + 7) / 8;
}

bool SameGeometry(const CStdImage& a, const CStdImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           a.GetBits() == b.GetBits();
}

// Maps every channel byte of an 8- or 24-bit picture through the table.
// Eight bytes per step: one load and one store of a word around eight table
// reads, instead of a store per byte.
void MapRow(uint8_t* p, size_t n, const uint8_t* lut) {
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t in;
        std::memcpy(&in, p + k, 8);
        uint64_t out = 0;
        for (int b = 0; b < 8; ++b)
            out |= uint64_t{lut[(in >> (8 * b)) & 0xFF]} << (8 * b);
        std::memcpy(p + k, &out, 8);
    }
    for (; k < n; ++k)
        p[k] = lut[p[k]];
}

void MapBytes(CStdImage& img, const ByteLut& lut) {
    const size_t used = UsedRowBytes(img);
    pelorin::ParallelRows(img.GetHeight(), used, [&img, &lut, used](uint32_t begin, uint32_t end) {
        for (uint32_t y = begin; y < end; ++y)
            MapRow(img.Row(y), used, lut.data());
    });
}

// Brightness: byte + delta held to 0..255. Written as a saturating add or
// subtract on bytes, in functions of their own whose sizes are plain locals,
// so the compiler turns the loops into vector instructions.
void AddSaturated(uint8_t* p, size_t n, uint8_t magnitude) {
    const uint8_t limit = static_cast<uint8_t>(255 - magnitude);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t v = p[k];
        p[k] = v > limit ? uint8_t{255} : static_cast<uint8_t>(v + magnitude);
    }
}
void SubtractSaturated(uint8_t* p, size_t n, uint8_t magnitude) {
    for (size_t k = 0; k < n; ++k) {
        const uint8_t v = p[k];
        p[k] = v < magnitude ? uint8_t{0} : static_cast<uint8_t>(v - magnitude);
    }
}

void AddClamped(CStdImage& img, int delta) {
    const size_t used = UsedRowBytes(img);
    const uint8_t magnitude = static_cast<uint8_t>(std::min(std::abs(delta), 255));
    const bool up = delta > 0;
    pelorin::ParallelRows(img.GetHeight(), used,
                          [&img, used, magnitude, up](uint32_t begin, uint32_t end) {
                              for (uint32_t y = begin; y < end; ++y) {
                                  if (up)
                                      AddSaturated(img.Row(y), used, magnitude);
                                  else
                                      SubtractSaturated(img.Row(y), used, magnitude);
                              }
                          });
}

// ((v mod n) + n) mod n without overflow for any int v.
uint32_t Wrap(int64_t v, uint32_t n) {
    const int64_t r = v % static_cast<int64_t>(n);
    return static_cast<uint32_t>(r < 0 ? r + n : r);
}

// Destination pixel x of a 1-bit row takes source pixel (x + shift) mod width.
void RotateBitRow(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t shift) {
    std::memset(dst, 0, (width + 7) / 8);
    uint32_t sx = shift;
    for (uint32_t x = 0; x < width; ++x) {
        if ((src[sx >> 3] >> (7 - (sx & 7))) & 1u)
            dst[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        if (++sx == width)
            sx = 0;
    }
}

// Builds the shifted picture: destination (X, Y) takes source (X + dx, Y + dy).
// With wrap, coordinates are taken modulo the size; without, pixels whose
// source lies outside stay 0 (only used for 8 and 24 bits). Any shift is
// taken: one by the whole width or height or more leaves nothing of the
// picture, so without wrap it is held there, keeping the sums below far
// inside the int64 range.
bool Displace(CStdImage& img, int64_t dx, int64_t dy, bool wrap) {
    if (img.IsEmpty())
        return false;
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    if (!wrap) {
        dx = std::clamp<int64_t>(dx, -int64_t{w}, w);
        dy = std::clamp<int64_t>(dy, -int64_t{h}, h);
    }
    const uint16_t bits = img.GetBits();
    CStdImage out;
    if (!out.AllocUninitialised(w, h, bits))
        return false;
    const size_t stride = out.GetRowStride();
    const size_t bpp = bits / 8;  // 0 for 1-bit rows
    const uint32_t shiftX = wrap ? Wrap(dx, w) : 0;
    const uint32_t shiftY = wrap ? Wrap(dy, h) : 0;
    pelorin::ParallelRows(h, stride, [&](uint32_t begin, uint32_t end) {
        for (uint32_t y = begin; y < end; ++y) {
            uint8_t* dst = out.Row(y);
            std::memset(dst, 0, stride);
            if (wrap) {
                const uint8_t* src = img.Row((y + shiftY) % h);
                if (bits == 1) {
                    RotateBitRow(src, dst, w, shiftX);
                } else {
                    // [0, w - shiftX) from [shiftX, w), then [w - shiftX, w) from [0, shiftX).
                    std::memcpy(dst, src + shiftX * bpp, (w - shiftX) * bpp);
                    std::memcpy(dst + (w - shiftX) * bpp, src, shiftX * bpp);
                }
                continue;
            }
            const int64_t sy = int64_t{y} + dy;
            if (sy < 0 || sy >= h)
                continue;
            const int64_t x0 = std::max<int64_t>(0, -int64_t{dx});
            const int64_t x1 = std::min<int64_t>(w, int64_t{w} - dx);
            if (x0 >= x1)
                continue;
            std::memcpy(dst + x0 * bpp, img.Row(uint32_t(sy)) + (x0 + dx) * bpp,
                        size_t(x1 - x0) * bpp);
        }
    });
    out.SetPalette(img.GetPalette());
    img = std::move(out);
    return true;
}

}  // namespace

// Blends other into this: byte = truncate((1 - factor) * other + factor * this).
// Results outside 0..255 (a factor outside 0..1) are held to the byte range.
// Both pictures must have the same size and depth (8 or 24 bits): reading a
// picture of another size at the same offsets would run past its rows.
bool CStdImage::CopyMixe(const CStdImage& other, float factor) {
    if (IsEmpty() && other.IsEmpty())
        return true;
    if (!SameGeometry(*this, other) || m_bits == 1) {
        IPL_LOCATED_MESSAGE(ipl::kError, "CStdImage::CopyMixe()", "Failed");
        return false;
    }
    // One table entry per (other, this) byte pair: 64 KiB, built once per call.
    const double f = factor;
    std::vector<uint8_t> mix(256 * 256);
    std::array<double, 256> fromOther{}, fromThis{};
    for (int v = 0; v < 256; ++v) {
        fromOther[v] = (1.0 - f) * v;
        fromThis[v] = f * v;
    }
    for (int o = 0; o < 256; ++o) {
        for (int t = 0; t < 256; ++t) {
            const double v = fromOther[o] + fromThis[t];
            mix[o << 8 | t] = v != v ? 0 : v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(int(v));
        }
    }
    const size_t used = UsedRowBytes(*this);
    pelorin::ParallelRows(m_height, used, [&](uint32_t begin, uint32_t end) {
        for (uint32_t y = begin; y < end; ++y) {
            uint8_t* p = Row(y);
            const uint8_t* q = other.Row(y);
            for (size_t k = 0; k < used; ++k)
                p[k] = mix[size_t{q[k]} << 8 | p[k]];
        }
    });
    return true;
}

// Moves the picture left by dx and up by dy. 24-bit pixels pushed out are
// dropped and the uncovered area is black; 1- and 8-bit pictures wrap around.
bool CStdImage::CopyDisplace(int64_t dx, int64_t dy) {
    if (IsEmpty()) {
        ipl::k_ShowMessage(ipl::kError, "k_CopyDisplace(): Image is empty");
    } else if (Displace(*this, dx, dy, m_bits != 24)) {
        return true;
    }
    IPL_LOCATED_MESSAGE(ipl::kError, "CStdImage::CopyDisplace()", "Failed");
    return false;
}

// As CopyDisplace, wrapping around at every depth.
bool CStdImage::CopyDisplaceCyclic(int64_t dx, int64_t dy) {
    return Displace(*this, dx, dy, true);
}

// Copies the red byte of each pixel of other (same size, 24 bits) into this.
bool CStdImage::CopyRedChannel(const CStdImage& other) {
    if (IsEmpty() && other.IsEmpty())
        return true;
    if (!SameGeometry(*this, other) || m_bits != 24) {
        IPL_LOCATED_MESSAGE(ipl::kError, "CStdImage::CopyRedChannel()", "Failed");
        return false;
    }
    const uint32_t w = m_width;
    pelorin::ParallelRows(m_height, size_t{w} * 3, [&](uint32_t begin, uint32_t end) {
        for (uint32_t y = begin; y < end; ++y) {
            uint8_t* p = Row(y);
            const uint8_t* q = other.Row(y);
            for (uint32_t x = 0; x < w; ++x)
                p[3 * size_t{x} + 2] = q[3 * size_t{x} + 2];
        }
    });
    return true;
}

// Brightness: every channel byte + delta, held to 0..255 (8 and 24 bits).
bool CStdImage::ApplyBias(int16_t delta) {
    if (IsEmpty() || m_bits == 1) {
        ipl::k_ShowMessage(ipl::kError, "k_ApplyBias(): Source image is empty or has not 8 b/p");
        IPL_LOCATED_MESSAGE(ipl::kError, "CStdImage::ApplyBias()", "Failed");
        return false;
    }
    if (delta != 0)
        AddClamped(*this, delta);
    return true;
}

// Contrast: every channel byte v becomes truncate(v * factor + 0.5), held to
// 0..255 (8 and 24 bits). The product is taken in double precision.
bool CStdImage::ScaleIntensity(float factor) {
    if (IsEmpty() || m_bits == 1) {
        ipl::k_ShowMessage(ipl::kError, "k_ScaleIntensity: Source image is empty or has not 8 b/p");
        IPL_LOCATED_MESSAGE(ipl::kError, "CStdImage::ScaleIntensity()", "Failed");
        return false;
    }
    const double f = factor;
    ByteLut lut;
    for (int v = 0; v < 256; ++v) {
        const double s = v * f;
        if (s < 0 || s != s)  // a NaN product counts as dark rather than undefined
            lut[v] = 0;
        else if (s > 255)
            lut[v] = 255;
        else
            lut[v] = static_cast<uint8_t>(static_cast<int>(s + 0.5));
    }
    MapBytes(*this, lut);
    return true;
}
