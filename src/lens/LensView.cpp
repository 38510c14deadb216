#include "LensView.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ParallelRows.h"

namespace pelorin {

namespace {

constexpr uint32_t kHalf = 1u << 15;

uint8_t Rounded(uint32_t sum) {
    return static_cast<uint8_t>((sum + kHalf) >> 16);
}

// sum[i] += w * line[i]. Weights below 65536 are multiplied 16 by 16 bits,
// which the compiler widens into a few vector instructions; the only larger
// weight, 65536 (a single line), is a shift.
template <class T>
void AddWeightedLine(const T* line, uint32_t w, uint32_t* sum, size_t n) {
    if (w > 0xFFFF) {
        for (size_t i = 0; i < n; ++i)
            sum[i] += static_cast<uint32_t>(line[i]) << 16;
        return;
    }
    const uint16_t w16 = static_cast<uint16_t>(w);
    size_t i = 0;
#if defined(__SSE2__)
    // Eight 16-bit values at a time: the low and high halves of each 32-bit
    // product, interleaved back into two vectors of four.
    const __m128i weight = _mm_set1_epi16(static_cast<short>(w16));
    for (; i + 8 <= n; i += 8) {
        __m128i v;
        if constexpr (sizeof(T) == 1)
            v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + i)),
                                  _mm_setzero_si128());
        else
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const __m128i lo = _mm_mullo_epi16(v, weight), hi = _mm_mulhi_epu16(v, weight);
        __m128i* s = reinterpret_cast<__m128i*>(sum + i);
        _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_unpacklo_epi16(lo, hi)));
        _mm_storeu_si128(s + 1, _mm_add_epi32(_mm_loadu_si128(s + 1), _mm_unpackhi_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i) {
        const uint16_t v = line[i];
        sum[i] += static_cast<uint32_t>(v) * static_cast<uint32_t>(w16);
    }
}

// dst[i] = sum[i] / 65536, rounded (raw pointers: a byte store through a
// vector's data would oblige the compiler to reload the vector each time).
void StoreRounded(const uint32_t* sum, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        dst[i] = Rounded(sum[i]);
}

// At most this many lines of 255 add up within 16 bits.
constexpr uint32_t kMaxLinesIn16Bits = 257;

// One output line of a reduction: sum[i] = the taps' weighted picture rows.
// A box average gives most rows the same weight, so rows of equal weight are
// first added in 16 bits and multiplied once: the same integers as row by
// row, for a fraction of the multiplications.
void SumWeightedRows(const CStdImage& picture, const AxisTaps& taps, uint32_t sample,
                     std::vector<uint32_t>& sum, std::vector<uint16_t>& rows) {
    const size_t n = sum.size();
    std::fill(sum.begin(), sum.end(), 0u);
    const uint32_t end = taps.first[sample + 1];
    for (uint32_t t = taps.first[sample]; t < end;) {
        const uint32_t w = taps.taps[t].weight;
        uint32_t runEnd = t + 1;
        while (runEnd < end && runEnd - t < kMaxLinesIn16Bits && taps.taps[runEnd].weight == w)
            ++runEnd;
        const uint8_t* first = picture.Row(static_cast<uint32_t>(taps.taps[t].line));
        if (runEnd - t == 1) {
            AddWeightedLine(first, w, sum.data(), n);
        } else {
            uint16_t* acc = rows.data();
            std::copy(first, first + n, acc);
            for (uint32_t r = t + 1; r < runEnd; ++r) {
                const uint8_t* src = picture.Row(static_cast<uint32_t>(taps.taps[r].line));
                for (size_t i = 0; i < n; ++i)
                    acc[i] = static_cast<uint16_t>(acc[i] + src[i]);
            }
            AddWeightedLine(acc, w, sum.data(), n);
        }
        t = runEnd;
    }
}

// Pixel x of dst (count of them) mixes the pixels of src its taps name.
void MixPixels(const uint8_t* src, const AxisTaps& taps, int count, uint8_t* dst) {
    for (int x = 0; x < count; ++x) {
        uint32_t b = 0, g = 0, r = 0;
        for (uint32_t t = taps.first[x]; t < taps.first[x + 1]; ++t) {
            const uint8_t* p = src + taps.taps[t].line * size_t{3};
            const uint32_t w = taps.taps[t].weight;
            b += w * p[0];
            g += w * p[1];
            r += w * p[2];
        }
        dst[3 * x] = Rounded(b);
        dst[3 * x + 1] = Rounded(g);
        dst[3 * x + 2] = Rounded(r);
    }
}

}  // namespace

LensViewer::LensViewer(const LensPrint& print) : m_print(print) {}

bool LensViewer::Reduce(int along) {
    if (along == m_along && !m_reduced.empty())
        return true;
    const CStdImage& picture = *m_print.picture;
    const int lines = m_print.Lines();
    const int withPaper = lines + 1;
    if (!CStdImage::FitsMemoryBudget(static_cast<uint64_t>(withPaper),
                                     static_cast<uint64_t>(along))) {
        m_error = CStdImage::BudgetMessage(withPaper, along);
        return false;
    }
    const AxisTaps taps = AlongTaps(m_print.Along(), along);
    const size_t lineBytes = static_cast<size_t>(lines) * 3;
    const size_t alongBytes = static_cast<size_t>(along) * 3;
    // Paper everywhere to start with: the reduction then overwrites all but
    // the paper line.
    m_reduced.assign(static_cast<size_t>(withPaper) * alongBytes, kPaperByte);
    if (!m_print.flip) {
        // Vertical lenses: each reduced row is a weighted sum of picture rows,
        // whole rows at a time (the loops the compiler widens).
        const size_t rowBytes = lineBytes + 3;
        ParallelRows(static_cast<uint32_t>(along), lineBytes * 8, [&](uint32_t y0, uint32_t y1) {
            std::vector<uint32_t> sum(lineBytes);
            std::vector<uint16_t> rows(lineBytes);
            for (uint32_t y = y0; y < y1; ++y) {
                SumWeightedRows(picture, taps, y, sum, rows);
                StoreRounded(sum.data(), m_reduced.data() + y * rowBytes, lineBytes);
            }
        });
    } else {
        // Horizontal lenses: each picture row is reduced along itself.
        ParallelRows(static_cast<uint32_t>(lines), picture.GetWidth() * size_t{3},
                     [&](uint32_t r0, uint32_t r1) {
                         for (uint32_t r = r0; r < r1; ++r) {
                             MixPixels(picture.Row(r), taps, along,
                                       m_reduced.data() + r * alongBytes);
                         }
                     });
    }
    m_along = along;
    return true;
}

// Vertical lenses: output column x mixes the reduced columns its taps name.
void LensViewer::RenderAcrossColumns(const AxisTaps& across, int along, CStdImage& out) const {
    const size_t rowBytes = (static_cast<size_t>(m_print.Lines()) + 1) * 3;
    const int width = across.Count();
    ParallelRows(static_cast<uint32_t>(along), static_cast<size_t>(width) * 12,
                 [&](uint32_t y0, uint32_t y1) {
                     for (uint32_t y = y0; y < y1; ++y) {
                         MixPixels(m_reduced.data() + y * rowBytes, across, width, out.Row(y));
                     }
                 });
}

// Horizontal lenses: output row y is a weighted sum of reduced rows.
void LensViewer::RenderAcrossRows(const AxisTaps& across, int along, CStdImage& out) const {
    const size_t alongBytes = static_cast<size_t>(along) * 3;
    const int height = across.Count();
    ParallelRows(static_cast<uint32_t>(height), alongBytes * 4, [&](uint32_t y0, uint32_t y1) {
        std::vector<uint32_t> sum(alongBytes);
        for (uint32_t y = y0; y < y1; ++y) {
            std::fill(sum.begin(), sum.end(), 0u);
            for (uint32_t t = across.first[y]; t < across.first[y + 1]; ++t) {
                const uint8_t* src = m_reduced.data() + across.taps[t].line * alongBytes;
                AddWeightedLine(src, across.taps[t].weight, sum.data(), alongBytes);
            }
            StoreRounded(sum.data(), out.Row(y), alongBytes);
        }
    });
}

bool LensViewer::Render(const LensSettings& settings, double angleDeg, int width, int height,
                        CStdImage& out) {
    m_error = CheckLensSettings(m_print, settings);
    if (m_error.empty())
        m_error = CheckLensAngle(settings, angleDeg);
    if (m_error.empty() && (width <= 0 || height <= 0 || width > 65535 || height > 65535))
        m_error = "La taille de la vue doit être comprise entre 1 et 65535 pixels.";
    if (!m_error.empty())
        return false;
    const int across = m_print.flip ? height : width;
    const int along = m_print.flip ? width : height;
    if (!Reduce(along))
        return false;
    const AxisTaps taps = AcrossTaps(m_print, settings, angleDeg, across);
    CImage frame;
    if (!frame.AllocUninitialised(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                  24)) {
        m_error = CStdImage::BudgetMessage(width, height);
        return false;
    }
    if (m_print.flip)
        RenderAcrossRows(taps, along, frame);
    else
        RenderAcrossColumns(taps, along, frame);
    out = std::move(frame);
    return true;
}

CImage RenderLensViewReference(const LensPrint& print, const LensSettings& settings,
                               double angleDeg, int width, int height) {
    CImage out;
    if (!CheckLensSettings(print, settings).empty() ||
        !CheckLensAngle(settings, angleDeg).empty() || width <= 0 || height <= 0)
        return out;
    const int acrossCount = print.flip ? height : width;
    const int alongCount = print.flip ? width : height;
    const AxisTaps across = AcrossTaps(print, settings, angleDeg, acrossCount);
    const AxisTaps along = AlongTaps(print.Along(), alongCount);
    out.Alloc(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24);
    // The picture's byte c of the pixel at (line, a) along the lenses; the
    // paper past its last line.
    const int lines = print.Lines();
    auto pictureByte = [&](int line, int a, int c) -> uint8_t {
        if (line == lines)
            return kPaperByte;
        const int x = print.flip ? a : line, y = print.flip ? line : a;
        return print.picture->Row(static_cast<uint32_t>(y))[3 * x + c];
    };
    for (int i = 0; i < acrossCount; ++i) {
        for (int j = 0; j < alongCount; ++j) {
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (uint32_t t = across.first[i]; t < across.first[i + 1]; ++t) {
                    uint32_t alongSum = 0;
                    for (uint32_t s = along.first[j]; s < along.first[j + 1]; ++s)
                        alongSum += along.taps[s].weight *
                                    pictureByte(across.taps[t].line, along.taps[s].line, c);
                    sum += across.taps[t].weight * Rounded(alongSum);
                }
                const int x = print.flip ? j : i, y = print.flip ? i : j;
                out.Row(static_cast<uint32_t>(y))[3 * x + c] = Rounded(sum);
            }
        }
    }
    return out;
}

}  // namespace pelorin
