#include "TurnedPartRows.h"

#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin::part {

namespace {

// Where part column i of a row with terms dySin, dyCos samples the canvas:
// its top-left neighbour and the fractions. False off the canvas (black).
inline bool TurnedSource(const PartGeometry& g, size_t i, double dySin, double dyCos, int& x0,
                         int& y0, double& fx, double& fy) {
    double xs, ys;
    SourcePosition(g, i, dySin, dyCos, xs, ys);
    if (!(xs >= 0 && xs <= g.lastX && ys >= 0 && ys <= g.lastY))
        return false;
    x0 = int(xs);
    y0 = int(ys);
    fx = xs - x0;
    fy = ys - y0;
    return true;
}

// The terms of part row k, false when the row lies off the canvas (black).
inline bool RowTerms(const PartGeometry& g, uint32_t k, double& dySin, double& dyCos) {
    const int64_t y = g.canvasRow[k];
    if (y < 0)
        return false;
    const double dy = int(y) - g.halfH;
    dySin = dy * g.s;
    dyCos = dy * g.c;
    return true;
}

inline void PutBlack(uint8_t* p) {
    p[0] = p[1] = p[2] = 0;
}

// Canvas pixels (x, y) and (x + 1, y), the second black past the canvas's
// right edge, as read for the pixels above or below a source position: six
// bytes (blue, green, red of each) and two zeros, so that a register takes
// the pair.
struct CanvasPair {
    int x = -1, y = -1;
    alignas(8) uint8_t px[8] = {};

    bool Is(int atX, int atY) const { return x == atX && y == atY; }
    void Read(const FittedCanvas& canvas, int atX, int atY) {
        const FittedCanvas::RowRef& r = canvas.RowAt(uint32_t(atY));
        if (int64_t{atX} + 1 < int64_t{canvas.Width()}) {
            canvas.GetPairInRow(r, uint32_t(atX), px);
        } else {
            canvas.GetInRow(r, uint32_t(atX), px);
            PutBlack(px + 3);
        }
        x = atX;
        y = atY;
    }
};

// The last two pairs a part column read.
struct ColumnPairs {
    CanvasPair pair[2];
};

inline constexpr CanvasPair kBlackPair{};

// The bilinear value of the pixels of pair top (a, b) over those of pair
// bottom (c, d): Bilinear3Reference's operations in the same order, with
// blue and green side by side in the two lanes of one SSE2 register and red
// in a third, so the same doubles and bytes.
inline void PairBilinear(const CanvasPair& top, const CanvasPair& bottom, double fx, double fy,
                         uint8_t* out) {
#if !defined(__SSE2__)
    Bilinear3Reference(top.px, top.px + 3, bottom.px, bottom.px + 3, fx, fy, out);
#else
    const __m128i zero = _mm_setzero_si128();
    // A pair's two pixels as 32-bit lanes: (blue, green, red) of each, and
    // a fourth lane that goes nowhere.
    auto lanes = [zero](const CanvasPair& p, __m128i& first, __m128i& second) {
        __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.px));
        v = _mm_unpacklo_epi8(v, zero);
        first = _mm_unpacklo_epi16(v, zero);
        second = _mm_unpacklo_epi16(_mm_srli_si128(v, 6), zero);
    };
    auto low = [](__m128i v) { return _mm_cvtepi32_pd(v); };
    auto high = [](__m128i v) { return _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)); };
    __m128i a, b, c, d;
    lanes(top, a, b);
    lanes(bottom, c, d);
    const __m128d vfx = _mm_set1_pd(fx), vgx = _mm_set1_pd(1 - fx);
    const __m128d vfy = _mm_set1_pd(fy), vgy = _mm_set1_pd(1 - fy);
    const __m128d half = _mm_set1_pd(0.5);
    auto mix = [&](__m128d pa, __m128d pb, __m128d pc, __m128d pd) {
        const __m128d upper = _mm_add_pd(_mm_mul_pd(vgx, pa), _mm_mul_pd(vfx, pb));
        const __m128d lower = _mm_add_pd(_mm_mul_pd(vgx, pc), _mm_mul_pd(vfx, pd));
        const __m128d v =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(vgy, upper), _mm_mul_pd(vfy, lower)), half);
        return _mm_cvttpd_epi32(v);  // int(v + 0.5), as RoundToByte
    };
    const __m128i blueGreen = mix(low(a), low(b), low(c), low(d));
    const __m128i red = mix(high(a), high(b), high(c), high(d));
    __m128i v = _mm_unpacklo_epi64(blueGreen, red);
    v = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(v));
    out[0] = uint8_t(bytes);
    out[1] = uint8_t(bytes >> 8);
    out[2] = uint8_t(bytes >> 16);
#endif
}

}  // namespace

void TurnedPartRowsReference(const FittedCanvas& canvas, const PartGeometry& g, uint32_t k0,
                             uint32_t k1, uint8_t* const* rows) {
    const size_t cols = g.canvasCol.size();
    const int64_t cw = canvas.Width(), ch = canvas.Height();
    for (uint32_t k = k0; k < k1; ++k) {
        uint8_t* dst = rows[k - k0];
        double dySin, dyCos;
        if (!RowTerms(g, k, dySin, dyCos)) {
            std::memset(dst, 0, cols * 3);
            continue;
        }
        for (size_t i = 0; i < cols; ++i, dst += 3) {
            int x0, y0;
            double fx, fy;
            if (g.canvasCol[i] < 0 || !TurnedSource(g, i, dySin, dyCos, x0, y0, fx, fy)) {
                PutBlack(dst);
                continue;
            }
            uint8_t a[3], b[3] = {}, c[3] = {}, d[3] = {};
            const bool right = x0 + 1 < cw, below = y0 + 1 < ch;
            canvas.Get(uint32_t(x0), uint32_t(y0), a);
            if (right)
                canvas.Get(uint32_t(x0 + 1), uint32_t(y0), b);
            if (below)
                canvas.Get(uint32_t(x0), uint32_t(y0 + 1), c);
            if (right && below)
                canvas.Get(uint32_t(x0 + 1), uint32_t(y0 + 1), d);
            Bilinear3Reference(a, b, c, d, fx, fy, dst);
        }
    }
}

void TurnedPartRows(const FittedCanvas& canvas, const PartGeometry& g, uint32_t k0, uint32_t k1,
                    uint8_t* const* rows) {
    const size_t cols = g.canvasCol.size();
    const int64_t ch = canvas.Height();
    // The last two pairs each column read, carried from row to row. The rows
    // go in order, so the picture is read row after row as it lies in memory.
    thread_local std::vector<ColumnPairs> carried;
    carried.assign(cols, ColumnPairs{});
    for (uint32_t k = k0; k < k1; ++k) {
        uint8_t* dst = rows[k - k0];
        double dySin, dyCos;
        if (!RowTerms(g, k, dySin, dyCos)) {
            std::memset(dst, 0, cols * 3);
            continue;
        }
        for (size_t i = 0; i < cols; ++i, dst += 3) {
            int x0, y0;
            double fx, fy;
            if (g.canvasCol[i] < 0 || !TurnedSource(g, i, dySin, dyCos, x0, y0, fx, fy)) {
                PutBlack(dst);
                continue;
            }
            CanvasPair* pair = carried[i].pair;
            int top = pair[0].Is(x0, y0) ? 0 : pair[1].Is(x0, y0) ? 1 : -1;
            if (y0 + 1 >= ch) {
                if (top < 0) {
                    top = 0;
                    pair[0].Read(canvas, x0, y0);
                }
                PairBilinear(pair[top], kBlackPair, fx, fy, dst);
                continue;
            }
            int bottom = pair[0].Is(x0, y0 + 1) ? 0 : pair[1].Is(x0, y0 + 1) ? 1 : -1;
            if (top < 0 && bottom < 0) {
                top = 0;
                bottom = 1;
                pair[0].Read(canvas, x0, y0);
                pair[1].Read(canvas, x0, y0 + 1);
            } else if (top < 0) {
                top = 1 - bottom;
                pair[top].Read(canvas, x0, y0);
            } else if (bottom < 0) {
                bottom = 1 - top;
                pair[bottom].Read(canvas, x0, y0 + 1);
            }
            PairBilinear(pair[top], pair[bottom], fx, fy, dst);
        }
    }
}

}  // namespace pelorin::part
