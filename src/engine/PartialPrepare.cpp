// Pixel-by-pixel evaluation of the preparation's resampling steps. Each
// sample below repeats the kernels' definitions exactly (ResampleKernels):
// the source position of a destination index is (index - half) / scale +
// centre for plain scaling and ((dx cos a - dy sin a) / scale + centre,
// (dy cos a + dx sin a) / scale + centre) with rotation; the value is
// gy (gx a + fx b) + fy (gx c + fx d), rounded as int(v + 0.5), with the
// neighbours beyond the picture reading as the black background. Plain
// scaling's shortcuts (fy = 0, whole columns) give these same values, and a
// rotation by 0 gives plain scaling's positions, so one sample serves both.
#include "PartialPrepare.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <optional>
#include <utility>

#include "LargeBlock.h"
#include "ParallelRows.h"

namespace pelorin {

namespace {

// Sampling of one destination index on one axis.
struct AxisSample {
    bool inside = false;
    int base = 0;     // floor(pos)
    double frac = 0;  // pos - floor(pos)
};

// Plain scaling: pos = (k - half) / scale + centre. truncatedBounds: inside
// when -1 < pos < size (ScaleFixed); otherwise 0 <= pos <= size - 1 (the
// zoom of ScaleAndRotateFixed).
AxisSample SampleAxis(int k, int half, double scale, double centre, uint32_t size,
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

std::vector<AxisSample> SampleAxisTable(uint32_t count, double scale, double centre,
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

// Bilinear for the three bytes of a pixel: the first two side by side in
// the two lanes of SSE2 registers, with the same operations in the same
// order (so the same doubles and bytes), the third alone.
inline void Bilinear3(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                      double fx, double fy, uint8_t* out) {
#if !defined(__SSE2__)
    for (int k = 0; k < 3; ++k)
        out[k] = Bilinear(a[k], b[k], c[k], d[k], fx, fy);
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

constexpr uint8_t kBlack[3] = {0, 0, 0};

// The rows of the decoded picture as the canvas reads them: for each picture
// row its kept bytes and the byte offset of every picture column in them (-1
// for a column not kept).
struct PictureRows {
    uint32_t width = 0, height = 0;
    std::vector<const uint8_t*> row;
    std::vector<const int32_t*> offsets;
    std::vector<int32_t> wholeOffsets;  // 3 x, for a picture kept whole
};

PictureRows RowsOf(const CStdImage& picture) {
    PictureRows r;
    r.width = picture.GetWidth();
    r.height = picture.GetHeight();
    r.wholeOffsets.resize(r.width);
    for (uint32_t x = 0; x < r.width; ++x)
        r.wholeOffsets[x] = int32_t(3 * x);
    for (uint32_t y = 0; y < r.height; ++y) {
        r.row.push_back(picture.Row(y));
        r.offsets.push_back(r.wholeOffsets.data());
    }
    return r;
}

PictureRows RowsOf(const SparsePicture& picture) {
    PictureRows r;
    r.width = picture.width;
    r.height = picture.height;
    for (uint32_t y = 0; y < r.height; ++y) {
        const SparsePicture::Band& band = picture.BandOf(y);
        r.row.push_back(band.pixels.IsEmpty() ? nullptr : picture.Row(y));
        r.offsets.push_back(band.offsets->data());
    }
    return r;
}

// Where the fitted canvas (ScaleFixed of the picture at scale 1 about its
// centre onto canvasWidth x canvasHeight) samples the picture: each canvas
// column and row tabulated once, with the picture columns (rows) of its two
// neighbours (-1 outside the picture: black) and its fraction.
struct CanvasTables {
    struct Column {
        bool inside;
        bool whole;  // on a picture column (fraction 0)
        int first, second;
        double frac;
    };
    struct Row {
        bool inside;
        int first, second;
        double frac;
    };
    uint32_t width, height;
    std::vector<Column> cols;
    std::vector<Row> rows;

    CanvasTables(uint32_t pictureW, uint32_t pictureH, const FitGeometry& fit)
        : width(uint32_t(fit.canvasWidth)), height(uint32_t(fit.canvasHeight)) {
        const int w = int(pictureW), h = int(pictureH);
        const std::vector<AxisSample> ax = SampleAxisTable(width, 1.0, w * 0.5, pictureW);
        const std::vector<AxisSample> ay = SampleAxisTable(height, 1.0, h * 0.5, pictureH);
        cols.resize(width);
        for (uint32_t x = 0; x < width; ++x) {
            const AxisSample& a = ax[x];
            Column& c = cols[x];
            c.inside = a.inside;
            c.first = a.inside && a.base >= 0 ? a.base : -1;
            c.second = a.inside && a.base + 1 < w ? a.base + 1 : -1;
            c.frac = a.frac;
            c.whole = a.inside && a.frac == 0 && c.first >= 0;
        }
        rows.resize(height);
        for (uint32_t y = 0; y < height; ++y) {
            const AxisSample& a = ay[y];
            rows[y] = {a.inside, a.inside && a.base >= 0 ? a.base : -1,
                       a.inside && a.base + 1 < h ? a.base + 1 : -1, a.frac};
        }
    }
};

// The canvas one pixel at a time, read from the picture's rows. A pixel whose
// neighbours were not kept reads black and sets missed: the plan that chose
// the kept pixels fell short, and the caller must not use the result.
class FittedCanvas {
  public:
    FittedCanvas(const CanvasTables& t, const PictureRows& p) : m_t(t), m_black(p.width, 0) {
        m_rows.resize(t.height);
        for (uint32_t y = 0; y < t.height; ++y) {
            const CanvasTables::Row& r = t.rows[y];
            RowRef& ref = m_rows[y];
            ref.inside = r.inside;
            ref.frac = r.frac;
            // A row outside the picture reads the black pixel at offset 0.
            ref.p0 = r.first >= 0 ? p.row[size_t(r.first)] : kBlack;
            ref.o0 = r.first >= 0 ? p.offsets[size_t(r.first)] : m_black.data();
            ref.p1 = r.second >= 0 ? p.row[size_t(r.second)] : kBlack;
            ref.o1 = r.second >= 0 ? p.offsets[size_t(r.second)] : m_black.data();
        }
    }

    uint32_t Width() const { return m_t.width; }
    uint32_t Height() const { return m_t.height; }
    bool Missed() const { return m_missed.load(std::memory_order_relaxed); }

    struct RowRef {
        bool inside;
        const uint8_t* p0;  // bytes of the picture row above (or black)
        const int32_t* o0;  // its column offsets
        const uint8_t* p1;  // the row below
        const int32_t* o1;
        double frac;
    };
    const RowRef& RowAt(uint32_t y) const { return m_rows[y]; }
    void Get(uint32_t x, uint32_t y, uint8_t* out) const { GetInRow(m_rows[y], x, out); }

    // Pixel (x, y) of the canvas, y the row of r, into out (blue, green, red).
    void GetInRow(const RowRef& r, uint32_t x, uint8_t* out) const {
        bool lacking = false;
        GetInRowOr(r, x, out, lacking);
        if (lacking)
            m_missed.store(true, std::memory_order_relaxed);
    }

    // The same, setting lacking instead of the canvas's missed flag when a
    // neighbour was not kept (for pixels computed before it is known whether
    // they will be read).
    void GetInRowOr(const RowRef& r, uint32_t x, uint8_t* out, bool& lacking) const {
        const CanvasTables::Column& c = m_t.cols[x];
        if (!c.inside || !r.inside) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        if (c.whole) {
            // fx = 0 on a picture column: gx a + fx b is a itself, so the value
            // is gy a + fy c; at fy = 0 that is a, at fy = 0.5 both products
            // and the sum are exact and the rounding is the integer average.
            const uint8_t* pa = Pixel(r.p0, r.o0, c.first, lacking);
            const uint8_t* pc = Pixel(r.p1, r.o1, c.first, lacking);
            if (r.frac == 0) {
                out[0] = pa[0], out[1] = pa[1], out[2] = pa[2];
            } else if (r.frac == 0.5) {
                for (int k = 0; k < 3; ++k)
                    out[k] = uint8_t((unsigned(pa[k]) + pc[k] + 1) >> 1);
            } else {
                const double fy = r.frac, gy = 1 - fy;
                for (int k = 0; k < 3; ++k)
                    out[k] = RoundToByte(gy * pa[k] + fy * pc[k]);
            }
            return;
        }
        const uint8_t* pa = Pixel(r.p0, r.o0, c.first, lacking);
        const uint8_t* pb = Pixel(r.p0, r.o0, c.second, lacking);
        const uint8_t* pc = Pixel(r.p1, r.o1, c.first, lacking);
        const uint8_t* pd = Pixel(r.p1, r.o1, c.second, lacking);
        for (int k = 0; k < 3; ++k)
            out[k] = Bilinear(pa[k], pb[k], pc[k], pd[k], c.frac, r.frac);
    }

    // The pixels of row r on canvas columns that lie on whole picture columns
    // (columns[i], -1 for black): GetInRow's whole-column case for a row.
    void GetWholeColumns(const RowRef& r, const std::vector<int>& columns, uint8_t* dst) const {
        const size_t n = columns.size();
        if (!r.inside) {
            std::memset(dst, 0, 3 * n);
            return;
        }
        const double fy = r.frac, gy = 1 - fy;
        const int mode = fy == 0 ? 0 : fy == 0.5 ? 1 : 2;
        for (size_t i = 0; i < n; ++i, dst += 3) {
            const int col = columns[i];
            const int32_t oa = col >= 0 ? r.o0[col] : 0, oc = col >= 0 ? r.o1[col] : 0;
            if (col < 0 || oa < 0 || oc < 0) {
                if (col >= 0)
                    m_missed.store(true, std::memory_order_relaxed);
                dst[0] = dst[1] = dst[2] = 0;
                continue;
            }
            const uint8_t* pa = r.p0 + oa;
            const uint8_t* pc = r.p1 + oc;
            if (mode == 0) {
                dst[0] = pa[0], dst[1] = pa[1], dst[2] = pa[2];
            } else if (mode == 1) {
                for (int k = 0; k < 3; ++k)
                    dst[k] = uint8_t((unsigned(pa[k]) + pc[k] + 1) >> 1);
            } else {
                for (int k = 0; k < 3; ++k)
                    dst[k] = RoundToByte(gy * pa[k] + fy * pc[k]);
            }
        }
    }

  private:
    static const uint8_t* Pixel(const uint8_t* row, const int32_t* offsets, int column,
                                bool& lacking) {
        if (column < 0)
            return kBlack;
        const int32_t o = offsets[column];
        if (o < 0) {
            lacking = true;
            return kBlack;
        }
        return row + o;
    }

    const CanvasTables& m_t;
    std::vector<int32_t> m_black;  // offset 0 for every column of a black row
    std::vector<RowRef> m_rows;
    mutable std::atomic<bool> m_missed{false};
};

// Whether v lies in [0, extent).
inline bool Within(int64_t v, int64_t extent) {
    return v >= 0 && v < extent;
}

bool SortedInside(const std::vector<uint32_t>& v, uint32_t extent) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] >= extent || (i > 0 && v[i] <= v[i - 1]))
            return false;
    return true;
}

}  // namespace

PixelReads ScaleFixedReads(uint32_t sourceWidth, uint32_t sourceHeight, double cx, double cy,
                           int newWidth, int newHeight, double scaleX, double scaleY) {
    PixelReads reads;
    auto axis = [](uint32_t size, int count, double scale, double centre,
                   std::vector<uint32_t>& out) {
        std::vector<uint8_t> read(size, 0);
        for (int k = 0; k < count; ++k) {
            const AxisSample s = SampleAxis(k, count / 2, scale, centre, size, true);
            if (!s.inside)
                continue;
            if (s.base >= 0)
                read[size_t(s.base)] = 1;
            if (int64_t{s.base} + 1 < int64_t{size})
                read[size_t(s.base + 1)] = 1;
        }
        for (uint32_t i = 0; i < size; ++i)
            if (read[i])
                out.push_back(i);
    };
    if (newWidth > 0 && newHeight > 0) {
        axis(sourceWidth, newWidth, scaleX, cx, reads.columns);
        axis(sourceHeight, newHeight, scaleY, cy, reads.rows);
    }
    return reads;
}

uint32_t PreparedWidth(const ViewAlignment& al) {
    return uint32_t(al.zoneX1 - al.zoneX0);
}

uint32_t PreparedHeight(const ViewAlignment& al) {
    return uint32_t(al.zoneY1 - al.zoneY0);
}

namespace {

// Where the pixels of `at` come from: the aligned-canvas column of each
// prepared column read and row of each prepared row read (-1: black), and the
// rotation's terms. The same for the real pass and the dry run.
struct PartGeometry {
    std::vector<int64_t> canvasCol, canvasRow;
    bool aligned = true;
    double z = 1, c = 1, s = 0;
    int halfW = 0, halfH = 0;
    double centreX = 0, centreY = 0, lastX = 0, lastY = 0;
    std::vector<double> dxCos, dxSin;
};

PartGeometry GeometryOf(const ViewAlignment& al, const PixelReads& at, int64_t cw, int64_t ch) {
    PartGeometry g;
    const int64_t pw = PreparedWidth(al), ph = PreparedHeight(al);
    // The slot 3 shift: pixel (x, y) of the prepared view is the zone's pixel
    // (x + shift3X, y + shift3Y), black outside the zone. Shifts past the
    // zone are all alike.
    const int64_t s3x = std::clamp<int64_t>(al.shift3X, -pw, pw);
    const int64_t s3y = std::clamp<int64_t>(al.shift3Y, -ph, ph);
    // The zone's pixel (u, v) is the aligned canvas's (u + zoneX0 + shiftX,
    // v + zoneY0 + shiftY), black outside the canvas.
    const int64_t sx = std::clamp<int64_t>(al.shiftX, -cw, cw);
    const int64_t sy = std::clamp<int64_t>(al.shiftY, -ch, ch);
    for (uint32_t col : at.columns) {
        const int64_t u = int64_t{col} + s3x;
        const int64_t x = u + al.zoneX0 + sx;
        g.canvasCol.push_back(Within(u, pw) && Within(x, cw) ? x : -1);
    }
    for (uint32_t row : at.rows) {
        const int64_t v = int64_t{row} + s3y;
        const int64_t y = v + al.zoneY0 + sy;
        g.canvasRow.push_back(Within(v, ph) && Within(y, ch) ? y : -1);
    }
    // The slot 1 + 2 zoom and rotation about (cw div 2, ch div 2) of the canvas.
    g.z = al.zoom12;
    g.aligned = al.zoom12 == 1.0 && al.angle12 == 0.0;
    g.c = std::cos(al.angle12);
    g.s = std::sin(al.angle12);
    g.halfW = int(cw / 2);
    g.halfH = int(ch / 2);
    g.centreX = double(cw / 2);
    g.centreY = double(ch / 2);
    g.lastX = double(cw) - 1;
    g.lastY = double(ch) - 1;
    for (int64_t x : g.canvasCol) {
        const double dx = int(x) - g.halfW;
        g.dxCos.push_back(dx * g.c);
        g.dxSin.push_back(dx * g.s);
    }
    return g;
}

// Prepared row k of the part (the pixels of at.columns on row at.rows[k]) into dst.
// The canvas position the slot 1 + 2 zoom and rotation samples for part
// column i on a row with terms dySin, dyCos: false when it lies outside the
// canvas (black); else its upper-left pixel and fractions.
// The position itself, inside the canvas or not. Every step of it is
// monotonic in the row's terms, so along a column the positions of the rows
// between two rows lie between those two rows' positions.
inline void SourcePosition(const PartGeometry& g, size_t i, double dySin, double dyCos, double& xs,
                           double& ys) {
    // Dividing by a zoom of exactly 1 changes nothing: skipped, the same bytes.
    xs = (g.z == 1.0 ? g.dxCos[i] - dySin : (g.dxCos[i] - dySin) / g.z) + g.centreX;
    ys = (g.z == 1.0 ? dyCos + g.dxSin[i] : (dyCos + g.dxSin[i]) / g.z) + g.centreY;
}

inline bool RotatedSource(const PartGeometry& g, size_t i, double dySin, double dyCos, int& x0,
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

// Prepared row k of an aligned part (no zoom or rotation): each pixel is the
// canvas pixel under it.
void AlignedPartRow(const FittedCanvas& canvas, const PartGeometry& g, uint32_t k, uint8_t* dst) {
    const size_t cols = g.canvasCol.size();
    const int64_t y = g.canvasRow[k];
    if (y < 0) {
        std::memset(dst, 0, cols * 3);
        return;
    }
    const FittedCanvas::RowRef& rowAt = canvas.RowAt(uint32_t(y));
    for (size_t i = 0; i < cols; ++i, dst += 3) {
        const int64_t x = g.canvasCol[i];
        if (x < 0)
            dst[0] = dst[1] = dst[2] = 0;
        else
            canvas.GetInRow(rowAt, uint32_t(x), dst);
    }
}

// Canvas pixels of a zoomed or rotated part, each computed once: every
// prepared pixel reads four canvas pixels, and with a small angle or zoom
// neighbouring prepared pixels and rows read the same ones, so the canvas is
// evaluated about once per pixel read instead of four times. Canvas row y
// lives in slot y mod the slot count (a power of two); each pixel carries the row it was
// computed for, so a slot taken over by another row is simply computed
// again (the slot count only sets how often).
class CanvasPixelCache {
  public:
    // slots: a power of two (SlotsFor).
    CanvasPixelCache(const FittedCanvas& canvas, uint32_t slots)
        : m_canvas(canvas),
          m_width(canvas.Width()),
          m_slotMask(slots - 1),
          m_bytes(new uint8_t[size_t{slots} * m_width * 3]),
          m_stamp(new uint32_t[size_t{slots} * m_width]()) {}

    // Slots for a part: the canvas rows one prepared row reads, within a
    // few megabytes per thread.
    static uint32_t SlotsFor(const PartGeometry& g, uint32_t canvasWidth) {
        double low = 0, high = 0;
        bool any = false;
        for (size_t i = 0; i < g.canvasCol.size(); ++i)
            if (g.canvasCol[i] >= 0) {
                low = any ? std::min(low, g.dxSin[i]) : g.dxSin[i];
                high = any ? std::max(high, g.dxSin[i]) : g.dxSin[i];
                any = true;
            }
        const double wanted = std::min((high - low) / g.z + 4, 64.0);
        const uint32_t affordable =
            uint32_t(std::max<size_t>(2, (size_t{4} << 20) / (size_t{canvasWidth} * 7 + 1)));
        // A power of two, so that a row's slot is a mask, not a division.
        const uint32_t slots = std::max<uint32_t>(2, std::min(uint32_t(wanted), affordable));
        const uint32_t up = std::bit_ceil(slots);
        return up <= affordable ? up : std::bit_floor(slots);
    }

    // Canvas pixel (x, y), y below the canvas height; sets lacking when a
    // picture pixel it needs was not kept (then read it through the canvas,
    // which reports the shortfall).
    const uint8_t* At(uint32_t x, uint32_t y, bool& lacking) {
        const size_t at = size_t{y & m_slotMask} * m_width + x;
        uint8_t* pixel = m_bytes.get() + 3 * at;
        uint32_t stamp = m_stamp[at];
        if ((stamp & kRow) != y + 1) {
            bool missing = false;
            m_canvas.GetInRowOr(m_canvas.RowAt(y), x, pixel, missing);
            stamp = (y + 1) | (missing ? kLacking : 0u);
            m_stamp[at] = stamp;
        }
        lacking = lacking || (stamp & kLacking) != 0;
        return pixel;
    }

  private:
    static constexpr uint32_t kLacking = 0x80000000u, kRow = 0x7fffffffu;
    const FittedCanvas& m_canvas;
    uint32_t m_width, m_slotMask;
    std::unique_ptr<uint8_t[]> m_bytes;
    std::unique_ptr<uint32_t[]> m_stamp;  // row + 1 the pixel holds, and kLacking
};

// Prepared row k of a zoomed or rotated part, its canvas pixels read through
// the cache.
void RotatedPartRow(const FittedCanvas& canvas, CanvasPixelCache& cache, const PartGeometry& g,
                    uint32_t k, uint8_t* dst) {
    const size_t cols = g.canvasCol.size();
    const int64_t y = g.canvasRow[k];
    if (y < 0) {
        std::memset(dst, 0, cols * 3);
        return;
    }
    const double dy = int(y) - g.halfH;
    const double dySin = dy * g.s, dyCos = dy * g.c;
    const int64_t cw = canvas.Width(), ch = canvas.Height();
    for (size_t i = 0; i < cols; ++i, dst += 3) {
        int x0, y0;
        double fx, fy;
        if (g.canvasCol[i] < 0 || !RotatedSource(g, i, dySin, dyCos, x0, y0, fx, fy)) {
            dst[0] = dst[1] = dst[2] = 0;
            continue;
        }
        const bool right = x0 + 1 < cw, below = y0 + 1 < ch;
        bool lacking = false;
        const uint8_t* pa = cache.At(uint32_t(x0), uint32_t(y0), lacking);
        const uint8_t* pb = right ? cache.At(uint32_t(x0 + 1), uint32_t(y0), lacking) : kBlack;
        const uint8_t* pc = below ? cache.At(uint32_t(x0), uint32_t(y0 + 1), lacking) : kBlack;
        const uint8_t* pd =
            right && below ? cache.At(uint32_t(x0 + 1), uint32_t(y0 + 1), lacking) : kBlack;
        if (lacking) {
            // Through the canvas, which reports the pixel that was not kept.
            uint8_t scratch[3];
            canvas.Get(uint32_t(x0), uint32_t(y0), scratch);
            if (right)
                canvas.Get(uint32_t(x0 + 1), uint32_t(y0), scratch);
            if (below)
                canvas.Get(uint32_t(x0), uint32_t(y0 + 1), scratch);
            if (right && below)
                canvas.Get(uint32_t(x0 + 1), uint32_t(y0 + 1), scratch);
        }
        Bilinear3(pa, pb, pc, pd, fx, fy, dst);
    }
}

// count bands keeping no columns yet, with the memory of the plan's earlier
// bands (an earlier picture's) kept for reuse.
void ResetBands(SparsePicture& plan, size_t count) {
    plan.bands.resize(count);
    for (SparsePicture::Band& band : plan.bands)
        band.columns.clear();
}

bool ValidRequest(uint32_t pictureW, uint32_t pictureH, const ViewAlignment& al,
                  const PixelReads& at) {
    return pictureW > 0 && pictureH > 0 && CanPrepareInPart(al) &&
           SortedInside(at.columns, PreparedWidth(al)) && SortedInside(at.rows, PreparedHeight(al));
}

// The part's rows computed over the cores, chunkRows at a time. Each worker
// makes its own writer (newWriter()): row k (prepared row at.rows[k], the
// pixels of at.columns) of the chunk that starts at row k0 goes to
// writer.Row(k, k0), and writer.Done(k0, k1) follows the chunk's rows
// [k0, k1), and with withNext the row after them too (row k1, when there is
// one, computed again by the next chunk). False when the picture lacks a
// pixel read.
template <class NewWriter>
bool ComputePartRows(const PictureRows& picture, const ViewAlignment& al, const PixelReads& at,
                     uint32_t chunkRows, bool withNext, const NewWriter& newWriter) {
    const uint32_t cols = uint32_t(at.columns.size()), rows = uint32_t(at.rows.size());
    const CanvasTables tables(picture.width, picture.height, al.fit);
    const FittedCanvas canvas(tables, picture);
    const PartGeometry g = GeometryOf(al, at, tables.width, tables.height);
    // Without zoom or rotation, when every column read lies on a whole
    // picture column (a picture of even width fitted at scale 1), a row is a
    // blend of two picture rows column by column: the shortcut of GetInRow,
    // taken once per row.
    std::vector<int> wholeColumns;
    bool allWhole = g.aligned;
    for (size_t i = 0; i < cols && allWhole; ++i) {
        const int64_t x = g.canvasCol[i];
        const CanvasTables::Column* c = x >= 0 ? &tables.cols[size_t(x)] : nullptr;
        if (!c || !c->inside)
            wholeColumns.push_back(-1);
        else if (c->whole)
            wholeColumns.push_back(c->first);
        else
            allWhole = false;
    }
    const uint32_t slots = g.aligned ? 0 : CanvasPixelCache::SlotsFor(g, tables.width);
    const size_t work = size_t{cols} * 3 * (g.aligned ? 8 : 32);
    // Rows handed out in runs of about a sixteenth of the part: a turned
    // view's rows cost more where they cross the canvas than in its black
    // corners, and equal halves left one core waiting.
    const uint32_t run = std::max<uint32_t>(rows / 16, 16);
    ParallelTakes(rows, work, run, [&](const auto& take) {
        auto writer = newWriter();
        std::optional<CanvasPixelCache> cache;
        if (slots > 0)
            cache.emplace(canvas, slots);
        uint32_t begin = 0, end = 0;
        while (take(begin, end))
            for (uint32_t k0 = begin; k0 < end; k0 += chunkRows) {
                const uint32_t k1 = std::min(end, k0 + chunkRows);
                const uint32_t last = withNext ? std::min(rows, k1 + 1) : k1;
                for (uint32_t k = k0; k < last; ++k) {
                    uint8_t* dst = writer.Row(k, k0);
                    if (cache) {
                        RotatedPartRow(canvas, *cache, g, k, dst);
                    } else if (allWhole) {
                        const int64_t y = g.canvasRow[k];
                        if (y < 0)
                            std::memset(dst, 0, size_t{cols} * 3);
                        else
                            canvas.GetWholeColumns(canvas.RowAt(uint32_t(y)), wholeColumns, dst);
                    } else {
                        AlignedPartRow(canvas, g, k, dst);
                    }
                }
                writer.Done(k0, k1);
            }
    });
    return !canvas.Missed();
}

bool PrepareFromRows(const PictureRows& picture, const ViewAlignment& al, PixelReads at,
                     PartialPicture& out) {
    if (!ValidRequest(picture.width, picture.height, al, at))
        return false;
    const uint32_t cols = uint32_t(at.columns.size()), rows = uint32_t(at.rows.size());
    if (cols > 0 && rows > 0 &&
        (out.pixels.GetWidth() != cols || out.pixels.GetHeight() != rows ||
         out.pixels.GetBits() != 24)) {
        out.pixels.Empty();  // it may lie in a block about to be replaced
        uint8_t* const memory = out.memory.Reserve(CStdImage::StrideFor(cols, 24) * rows);
        if (!memory || !out.pixels.AttachBorrowed(memory, cols, rows, 24))
            return false;
    }
    if (cols == 0 || rows == 0)
        out.pixels.Empty();
    // Straight into the part's rows, their padding cleared.
    struct Writer {
        CStdImage& pixels;
        size_t used, pad;
        uint8_t* Row(uint32_t k, uint32_t) {
            uint8_t* dst = pixels.Row(k);
            std::memset(dst + used, 0, pad);
            return dst;
        }
        void Done(uint32_t, uint32_t) {}
    };
    const size_t used = size_t{cols} * 3;
    const size_t pad = out.pixels.IsEmpty() ? 0 : out.pixels.GetRowStride() - used;
    if (!ComputePartRows(picture, al, at, std::max(rows, 1u), false, [&] {
            return Writer{out.pixels, used, pad};
        }))
        return false;
    out.width = PreparedWidth(al);
    out.height = PreparedHeight(al);
    out.at = std::move(at);
    return true;
}

// The same rows handed to take a few at a time from a small buffer per
// worker, instead of kept.
bool PrepareRowsFrom(const PictureRows& picture, const ViewAlignment& al, const PixelReads& at,
                     bool withNext, const PartRowsConsumer& take) {
    if (!ValidRequest(picture.width, picture.height, al, at))
        return false;
    const size_t rowBytes = at.columns.size() * 3;
    if (rowBytes == 0 || at.rows.empty())
        return true;
    // A few rows a chunk: still in the cache when take reads them.
    const uint32_t chunkRows = uint32_t(std::clamp<size_t>((size_t{64} << 10) / rowBytes, 1, 64));
    const size_t chunkBytes = rowBytes * (chunkRows + (withNext ? 1 : 0));
    struct Writer {
        std::unique_ptr<uint8_t[]> chunk;
        size_t rowBytes;
        const PartRowsConsumer* take;
        uint8_t* Row(uint32_t k, uint32_t k0) { return chunk.get() + (k - k0) * rowBytes; }
        void Done(uint32_t k0, uint32_t k1) { (*take)(k0, k1, chunk.get(), rowBytes); }
    };
    return ComputePartRows(picture, al, at, chunkRows, withNext, [&] {
        return Writer{std::make_unique<uint8_t[]>(chunkBytes), rowBytes, &take};
    });
}

// A picture kept in part whose bands FinishBands laid out.
bool IsFinishedSparse(const SparsePicture& picture) {
    if (!picture.IsSparse() || picture.bandRows == 0 ||
        picture.bands.size() !=
            (uint64_t{picture.height} + picture.bandRows - 1) / picture.bandRows)
        return false;
    for (const SparsePicture::Band& band : picture.bands)
        if (!band.offsets || band.offsets->size() != picture.width)
            return false;
    return true;
}

}  // namespace

bool CanPrepareInPart(const ViewAlignment& al) {
    const FitGeometry& fit = al.fit;
    return fit.canvasWidth > 0 && fit.canvasHeight > 0 && al.zoneX0 >= 0 && al.zoneY0 >= 0 &&
           al.zoneX0 < al.zoneX1 && al.zoneY0 < al.zoneY1 && al.zoneX1 <= fit.canvasWidth &&
           al.zoneY1 <= fit.canvasHeight && al.zoom3 == 1.0 && al.angle3 == 0.0;
}

bool CanPrepareInPart(const CStdImage& picture, const ViewAlignment& al) {
    return !picture.IsEmpty() && picture.GetBits() == 24 && CanPrepareInPart(al);
}

bool PrepareInPart(const CStdImage& picture, const ViewAlignment& al, PixelReads at,
                   PartialPicture& out) {
    return CanPrepareInPart(picture, al) &&
           PrepareFromRows(RowsOf(picture), al, std::move(at), out);
}

bool PrepareInPart(const SparsePicture& picture, const ViewAlignment& al, PixelReads at,
                   PartialPicture& out) {
    return IsFinishedSparse(picture) && PrepareFromRows(RowsOf(picture), al, std::move(at), out);
}

bool PrepareInPart(const CStdImage& picture, const ViewAlignment& al, const PixelReads& at,
                   const PartRowsConsumer& take, bool withNext) {
    return CanPrepareInPart(picture, al) &&
           PrepareRowsFrom(RowsOf(picture), al, at, withNext, take);
}

bool PrepareInPart(const SparsePicture& picture, const ViewAlignment& al, const PixelReads& at,
                   const PartRowsConsumer& take, bool withNext) {
    return IsFinishedSparse(picture) && PrepareRowsFrom(RowsOf(picture), al, at, withNext, take);
}

void ApplyIntensity(const ViewEntry& view, SparsePicture& picture) {
    for (SparsePicture::Band& band : picture.bands)
        if (!band.pixels.IsEmpty())
            ApplyIntensity(view, band.pixels);
}

bool PlanPicturePart(uint32_t pictureW, uint32_t pictureH, const ViewAlignment& al,
                     const PixelReads& at, uint32_t bandRows, SparsePicture& plan) {
    if (bandRows == 0 || !ValidRequest(pictureW, pictureH, al, at))
        return false;
    const CanvasTables tables(pictureW, pictureH, al.fit);
    const PartGeometry g = GeometryOf(al, at, tables.width, tables.height);
    plan.width = pictureW;
    plan.height = pictureH;
    plan.bandRows = bandRows;
    if (g.aligned) {
        // Without zoom or rotation a pixel reads the picture columns of its
        // canvas column and the rows of its canvas row, when both are inside:
        // the marks are those columns on the bands of those rows.
        std::vector<uint8_t> column(pictureW, 0);
        for (int64_t x : g.canvasCol) {
            const CanvasTables::Column& c =
                x >= 0 ? tables.cols[size_t(x)] : CanvasTables::Column{};
            if (x >= 0 && c.inside)
                for (int col : {c.first, c.second})
                    if (col >= 0)
                        column[size_t(col)] = 1;
        }
        std::vector<uint32_t> columns;
        for (uint32_t x = 0; x < pictureW; ++x)
            if (column[x])
                columns.push_back(x);
        ResetBands(plan, (pictureH + bandRows - 1) / bandRows);
        for (int64_t y : g.canvasRow) {
            const CanvasTables::Row& r = y >= 0 ? tables.rows[size_t(y)] : CanvasTables::Row{};
            if (y >= 0 && r.inside)
                for (int row : {r.first, r.second})
                    if (row >= 0 && plan.bands[size_t(row) / bandRows].columns.empty())
                        plan.bands[size_t(row) / bandRows].columns = columns;
        }
        return true;
    }
    // With zoom or rotation: a dry run of the sampling marks the canvas
    // pixels it reads, per band of canvas rows; each marked canvas column of a
    // band then marks the picture columns it reads on the bands of the
    // picture rows its rows read (a superset within the band). The dry run
    // goes by runs of rows: a column's positions over a run lie between
    // those of its first and last rows (SourcePosition), so the canvas
    // pixels from the one to the other are marked, a pixel or so more than
    // read at small angles, for two positions computed instead of a run's.
    const uint32_t cw = tables.width, ch = tables.height;
    // Both tables come cleared from the system (LargeBlock.h).
    const PixelBlock canvasMarks = AllocateZeroedBlock(size_t{(ch + bandRows - 1) / bandRows} * cw);
    const size_t bandCount = (pictureH + bandRows - 1) / bandRows;
    const PixelBlock marks = AllocateZeroedBlock(bandCount * pictureW);
    if (!canvasMarks || !marks)
        return false;
    constexpr uint32_t kRun = 16;
    const uint32_t rows = uint32_t(at.rows.size());
    for (uint32_t k0 = 0; k0 < rows; k0 += kRun) {
        // The run's first and last rows inside the canvas.
        int64_t first = -1, last = -1;
        for (uint32_t k = k0; k < std::min(rows, k0 + kRun); ++k)
            if (g.canvasRow[k] >= 0) {
                first = first < 0 ? g.canvasRow[k] : first;
                last = g.canvasRow[k];
            }
        if (first < 0)
            continue;
        const double dyA = int(first) - g.halfH, dyB = int(last) - g.halfH;
        const double sinA = dyA * g.s, cosA = dyA * g.c, sinB = dyB * g.s, cosB = dyB * g.c;
        for (size_t i = 0; i < g.canvasCol.size(); ++i) {
            if (g.canvasCol[i] < 0)
                continue;
            double xa, ya, xb, yb;
            SourcePosition(g, i, sinA, cosA, xa, ya);
            SourcePosition(g, i, sinB, cosB, xb, yb);
            const double xLow = std::min(xa, xb), xHigh = std::max(xa, xb);
            const double yLow = std::min(ya, yb), yHigh = std::max(ya, yb);
            if (!(xHigh >= 0 && xLow <= g.lastX && yHigh >= 0 && yLow <= g.lastY))
                continue;
            // Upper-left pixels from the lowest position inside to the
            // highest, and their right and lower neighbours.
            const uint32_t x0 = uint32_t(std::max(xLow, 0.0));
            const uint32_t x1 = std::min(uint32_t(std::min(xHigh, g.lastX)) + 1, cw - 1);
            const uint32_t y0 = uint32_t(std::max(yLow, 0.0));
            const uint32_t y1 = std::min(uint32_t(std::min(yHigh, g.lastY)) + 1, ch - 1);
            for (uint32_t band = y0 / bandRows; band <= y1 / bandRows; ++band)
                std::memset(canvasMarks.get() + size_t{band} * cw + x0, 1, x1 - x0 + 1);
        }
    }
    for (uint32_t cb = 0; cb * bandRows < ch; ++cb) {
        // Picture bands read by the canvas rows of this band.
        uint32_t firstBand = UINT32_MAX, lastBand = 0;
        for (uint32_t y = cb * bandRows; y < std::min(ch, (cb + 1) * bandRows); ++y) {
            const CanvasTables::Row& r = tables.rows[y];
            if (!r.inside)
                continue;
            for (int row : {r.first, r.second})
                if (row >= 0) {
                    firstBand = std::min(firstBand, uint32_t(row) / bandRows);
                    lastBand = std::max(lastBand, uint32_t(row) / bandRows);
                }
        }
        if (firstBand == UINT32_MAX)
            continue;
        const uint8_t* marked = canvasMarks.get() + size_t{cb} * cw;
        for (uint32_t x = 0; x < cw; ++x) {
            const CanvasTables::Column& c = tables.cols[x];
            if (!marked[x] || !c.inside)
                continue;
            for (int col : {c.first, c.second})
                if (col >= 0)
                    for (uint32_t b = firstBand; b <= lastBand; ++b)
                        marks[size_t{b} * pictureW + size_t(col)] = 1;
        }
    }
    ResetBands(plan, bandCount);
    for (size_t b = 0; b < plan.bands.size(); ++b)
        for (uint32_t x = 0; x < pictureW; ++x)
            if (marks[b * pictureW + x])
                plan.bands[b].columns.push_back(x);
    return true;
}

bool ScaleFixedFromPart(const PartialPicture& source, CStdImage& dest, double cx, double cy,
                        int newWidth, int newHeight, double scaleX, double scaleY) {
    if (source.pixels.IsEmpty() || source.pixels.GetBits() != 24 || newWidth <= 0 || newHeight <= 0)
        return false;
    // Part index of each column and row of the whole picture, -1 when absent.
    std::vector<int> colIndex(source.width, -1), rowIndex(source.height, -1);
    for (size_t i = 0; i < source.at.columns.size(); ++i)
        colIndex[source.at.columns[i]] = int(i);
    for (size_t k = 0; k < source.at.rows.size(); ++k)
        rowIndex[source.at.rows[k]] = int(k);
    const std::vector<AxisSample> ax =
        SampleAxisTable(uint32_t(newWidth), scaleX, cx, source.width);
    const std::vector<AxisSample> ay =
        SampleAxisTable(uint32_t(newHeight), scaleY, cy, source.height);
    // Part offsets of the two neighbours of every sample; -2 stands for
    // outside the picture (black), and a neighbour inside but not in the part
    // means the part cannot give this resampling.
    struct Taps {
        int first = -2, second = -2;
    };
    auto taps = [](const std::vector<AxisSample>& axis, const std::vector<int>& index,
                   std::vector<Taps>& out) {
        const int size = int(index.size());
        out.resize(axis.size());
        for (size_t k = 0; k < axis.size(); ++k) {
            if (!axis[k].inside)
                continue;
            const int b = axis[k].base;
            if (b >= 0 && (out[k].first = index[size_t(b)]) < 0)
                return false;
            if (b + 1 < size && (out[k].second = index[size_t(b + 1)]) < 0)
                return false;
        }
        return true;
    };
    std::vector<Taps> tx, ty;
    if (!taps(ax, colIndex, tx) || !taps(ay, rowIndex, ty))
        return false;
    CStdImage result;
    if (!result.AllocUninitialised(uint32_t(newWidth), uint32_t(newHeight), 24))
        return false;
    const size_t used = size_t(newWidth) * 3;
    ParallelRows(uint32_t(newHeight), used * 8, [&](uint32_t begin, uint32_t end) {
        for (uint32_t j = begin; j < end; ++j) {
            uint8_t* dst = result.Row(j);
            std::memset(dst + used, 0, result.GetRowStride() - used);
            if (!ay[j].inside) {
                std::memset(dst, 0, used);
                continue;
            }
            const uint8_t* row0 =
                ty[j].first >= 0 ? source.pixels.Row(uint32_t(ty[j].first)) : nullptr;
            const uint8_t* row1 =
                ty[j].second >= 0 ? source.pixels.Row(uint32_t(ty[j].second)) : nullptr;
            const double fy = ay[j].frac;
            for (int i = 0; i < newWidth; ++i, dst += 3) {
                if (!ax[size_t(i)].inside) {
                    dst[0] = dst[1] = dst[2] = 0;
                    continue;
                }
                const Taps& t = tx[size_t(i)];
                const uint8_t* pa = row0 && t.first >= 0 ? row0 + 3 * size_t(t.first) : kBlack;
                const uint8_t* pb = row0 && t.second >= 0 ? row0 + 3 * size_t(t.second) : kBlack;
                const uint8_t* pc = row1 && t.first >= 0 ? row1 + 3 * size_t(t.first) : kBlack;
                const uint8_t* pd = row1 && t.second >= 0 ? row1 + 3 * size_t(t.second) : kBlack;
                const double fx = ax[size_t(i)].frac;
                for (int k = 0; k < 3; ++k)
                    dst[k] = Bilinear(pa[k], pb[k], pc[k], pd[k], fx, fy);
            }
        }
    });
    dest = std::move(result);
    return true;
}

}  // namespace pelorin
