#pragma once
// The sampling kernels of the preparation computed in part: one axis of a
// resampling, the bilinear value of four neighbours with the kernels'
// expressions and rounding (ResampleKernels), and its SSE2 form beside the
// plain reference it must equal byte for byte.
#include <cmath>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin::part {

// Sampling of one destination index on one axis.
struct AxisSample {
    bool inside = false;
    int base = 0;     // floor(pos)
    double frac = 0;  // pos - floor(pos)
};

// Plain scaling: pos = (k - half) / scale + centre. truncatedBounds: inside
// when -1 < pos < size (ScaleFixed); otherwise 0 <= pos <= size - 1 (the
// zoom of ScaleAndRotateFixed).
inline AxisSample SampleAxis(int k, int half, double scale, double centre, uint32_t size,
                             bool truncatedBounds) {
    AxisSample a;
    const double pos = (k - half) / scale + centre;
    a.inside = truncatedBounds ? (pos > -1.0 && pos < double(size))
                               : (pos >= 0 && pos <= double(size) - 1);
    if (a.inside) {
        const double fl = std::floor(pos);
        a.base = int(fl);
        a.frac = pos - fl;
    }
    return a;
}

inline std::vector<AxisSample> SampleAxisTable(uint32_t count, double scale, double centre,
                                               uint32_t size) {
    std::vector<AxisSample> t(count);
    const int half = int(count / 2);
    for (uint32_t k = 0; k < count; ++k)
        t[k] = SampleAxis(int(k), half, scale, centre, size, true);
    return t;
}

inline uint8_t RoundToByte(double v) {
    return uint8_t(int(v + 0.5));
}

// The bilinear value of four neighbours (bytes of one channel).
inline uint8_t Bilinear(double a, double b, double c, double d, double fx, double fy) {
    const double gx = 1 - fx, gy = 1 - fy;
    return RoundToByte(gy * (gx * a + fx * b) + fy * (gx * c + fx * d));
}

// Bilinear for the three bytes of a pixel, plainly: the reference of the
// kernel below.
inline void Bilinear3Reference(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                               const uint8_t* d, double fx, double fy, uint8_t* out) {
    for (int k = 0; k < 3; ++k)
        out[k] = Bilinear(a[k], b[k], c[k], d[k], fx, fy);
}

// The same with the first two bytes side by side in the two lanes of SSE2
// registers, with the same operations in the same order (so the same doubles
// and bytes), the third alone.
inline void Bilinear3(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                      double fx, double fy, uint8_t* out) {
#if !defined(__SSE2__)
    Bilinear3Reference(a, b, c, d, fx, fy, out);
#else
    const __m128d vfx = _mm_set1_pd(fx), vgx = _mm_set1_pd(1 - fx);
    const __m128d vfy = _mm_set1_pd(fy), vgy = _mm_set1_pd(1 - fy);
    auto pair = [](const uint8_t* p) { return _mm_set_pd(p[1], p[0]); };
    const __m128d top = _mm_add_pd(_mm_mul_pd(vgx, pair(a)), _mm_mul_pd(vfx, pair(b)));
    const __m128d bottom = _mm_add_pd(_mm_mul_pd(vgx, pair(c)), _mm_mul_pd(vfx, pair(d)));
    const __m128d v =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(vgy, top), _mm_mul_pd(vfy, bottom)), _mm_set1_pd(0.5));
    const __m128i r = _mm_cvttpd_epi32(v);  // int(v + 0.5), as RoundToByte
    out[0] = uint8_t(_mm_cvtsi128_si32(r));
    out[1] = uint8_t(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
    out[2] = Bilinear(a[2], b[2], c[2], d[2], fx, fy);
#endif
}

}  // namespace pelorin::part
