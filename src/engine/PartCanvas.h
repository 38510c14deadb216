#pragma once
// How the preparation computed in part reads the decoded picture: its rows
// as kept (whole or in bands), the fitted canvas over them one pixel at a
// time, and where the pixels of a part come from on that canvas (the slot 3
// and slot 1 + 2 shifts, the slot 1 + 2 zoom and rotation). Shared by the
// preparation and by the plan that decides which pixels a decoding keeps.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "PartKernels.h"
#include "PartialPrepare.h"

namespace pelorin::part {

inline constexpr uint8_t kBlack[3] = {0, 0, 0};

// The rows of the decoded picture as the canvas reads them: for each picture
// row its kept bytes and the byte offset of every picture column in them (-1
// for a column not kept).
struct PictureRows {
    uint32_t width = 0, height = 0;
    std::vector<const uint8_t*> row;
    std::vector<const int32_t*> offsets;
    std::vector<int32_t> wholeOffsets;  // 3 x, for a picture kept whole
};

inline PictureRows RowsOf(const CStdImage& picture) {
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

inline PictureRows RowsOf(const SparsePicture& picture) {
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
        m_wholeColumn.resize(t.width);
        for (uint32_t x = 0; x < t.width; ++x)
            m_wholeColumn[x] = t.cols[x].whole ? t.cols[x].first : -1;
        m_rows.resize(t.height);
        for (uint32_t y = 0; y < t.height; ++y) {
            const CanvasTables::Row& r = t.rows[y];
            RowRef& ref = m_rows[y];
            ref.inside = r.inside;
            ref.frac = r.frac;
            ref.whole = !r.inside       ? RowRef::kMixed
                        : r.frac == 0   ? RowRef::kCopy
                        : r.frac == 0.5 ? RowRef::kMean
                                        : RowRef::kMixed;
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
        // On whole picture columns the row is the row above (frac 0), the
        // rounded mean of both (frac 0.5), or neither.
        enum Whole : uint8_t { kCopy, kMean, kMixed } whole;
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

    // Canvas pixels (x, y) and (x + 1, y), y the row of r, x + 1 inside the
    // canvas, into out[0, 6) (out[6] and out[7] zero): GetInRow of each, both
    // at once when they lie on neighbouring whole picture columns kept side by
    // side and the row is a picture row or the mean of two.
    void GetPairInRow(const RowRef& r, uint32_t x, uint8_t* out) const {
        const int c = m_wholeColumn[x];
        if (r.whole != RowRef::kMixed && c >= 0 && m_wholeColumn[x + 1] == c + 1) {
            const int32_t a = r.o0[c], b = r.o1[c];
            const bool upper = a >= 0 && r.o0[c + 1] == a + 3;
            const bool lower = b >= 0 && r.o1[c + 1] == b + 3;
            if (upper && (r.whole == RowRef::kCopy || lower)) {
                uint64_t pair = Load6(r.p0 + a);
                if (r.whole == RowRef::kMean)
                    pair = AverageBytes(pair, Load6(r.p1 + b));
                for (int k = 0; k < 8; ++k)
                    out[k] = uint8_t(pair >> (8 * k));
                return;
            }
        }
        GetInRow(r, x, out);
        GetInRow(r, x + 1, out + 3);
        out[6] = out[7] = 0;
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
    // Six bytes as the low bytes of a word.
    static uint64_t Load6(const uint8_t* p) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 2);
        if constexpr (std::endian::native == std::endian::little)
            return uint64_t{low} | uint64_t{high} << 32;
        return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24 |
               uint64_t{p[4]} << 32 | uint64_t{p[5]} << 40;
    }
    // (a + b + 1) >> 1 in every byte at once: a | b less half of a ^ b, the
    // halves kept from crossing into the byte below.
    static uint64_t AverageBytes(uint64_t a, uint64_t b) {
        return (a | b) - (((a ^ b) >> 1) & 0x7f7f7f7f7f7f7f7full);
    }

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
    std::vector<int> m_wholeColumn;  // the picture column under each canvas column, or -1
    std::vector<int32_t> m_black;    // offset 0 for every column of a black row
    std::vector<RowRef> m_rows;
    mutable std::atomic<bool> m_missed{false};
};

// Whether v lies in [0, extent).
inline bool Within(int64_t v, int64_t extent) {
    return v >= 0 && v < extent;
}

inline bool SortedInside(const std::vector<uint32_t>& v, uint32_t extent) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] >= extent || (i > 0 && v[i] <= v[i - 1]))
            return false;
    return true;
}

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

inline PartGeometry GeometryOf(const ViewAlignment& al, const PixelReads& at, int64_t cw,
                               int64_t ch) {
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

// The canvas position the slot 1 + 2 zoom and rotation samples for part
// column i on a row with terms dySin, dyCos, inside the canvas or not, inside the canvas or not.
// Every step of it is monotonic in the row's terms, so along a column the positions of the rows
// between two rows lie between those two rows' positions.
inline void SourcePosition(const PartGeometry& g, size_t i, double dySin, double dyCos, double& xs,
                           double& ys) {
    // Dividing by a zoom of exactly 1 changes nothing: skipped, the same bytes.
    xs = (g.z == 1.0 ? g.dxCos[i] - dySin : (g.dxCos[i] - dySin) / g.z) + g.centreX;
    ys = (g.z == 1.0 ? dyCos + g.dxSin[i] : (dyCos + g.dxSin[i]) / g.z) + g.centreY;
}

// count bands keeping no columns yet, with the memory of the plan's earlier
// bands (an earlier picture's) kept for reuse.
inline void ResetBands(SparsePicture& plan, size_t count) {
    plan.bands.resize(count);
    for (SparsePicture::Band& band : plan.bands)
        band.columns.clear();
}

inline bool ValidRequest(uint32_t pictureW, uint32_t pictureH, const ViewAlignment& al,
                         const PixelReads& at) {
    return pictureW > 0 && pictureH > 0 && CanPrepareInPart(al) &&
           SortedInside(at.columns, PreparedWidth(al)) && SortedInside(at.rows, PreparedHeight(al));
}

}  // namespace pelorin::part
