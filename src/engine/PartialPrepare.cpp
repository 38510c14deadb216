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
#include <cmath>
#include <cstring>
#include <utility>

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

constexpr uint8_t kBlack[3] = {0, 0, 0};

// The fitted canvas (ScaleFixed of the picture at scale 1 about its centre
// onto canvasWidth x canvasHeight), one pixel at a time. Each canvas column
// and row is tabulated once: the byte offsets of its two picture neighbours
// (-1 where a neighbour lies outside: black) and its fraction; rows outside
// the picture read a black row.
class FittedCanvas {
  public:
    FittedCanvas(const CStdImage& picture, const FitGeometry& fit)
        : m_width(uint32_t(fit.canvasWidth)),
          m_height(uint32_t(fit.canvasHeight)),
          m_black(3 * size_t{picture.GetWidth()} + 6, 0) {
        const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
        const std::vector<AxisSample> ax = SampleAxisTable(m_width, 1.0, w * 0.5, uint32_t(w));
        const std::vector<AxisSample> ay = SampleAxisTable(m_height, 1.0, h * 0.5, uint32_t(h));
        m_cols.resize(m_width);
        for (uint32_t x = 0; x < m_width; ++x) {
            const AxisSample& a = ax[x];
            Column& c = m_cols[x];
            c.inside = a.inside;
            c.first = a.inside && a.base >= 0 ? 3 * a.base : -1;
            c.second = a.inside && a.base + 1 < w ? 3 * (a.base + 1) : -1;
            c.frac = a.frac;
            c.whole = a.inside && a.frac == 0 && c.first >= 0;
        }
        m_rows.resize(m_height);
        for (uint32_t y = 0; y < m_height; ++y) {
            const AxisSample& a = ay[y];
            Row& r = m_rows[y];
            r.inside = a.inside;
            r.first = a.inside && a.base >= 0 ? picture.Row(uint32_t(a.base)) : m_black.data();
            r.second =
                a.inside && a.base + 1 < h ? picture.Row(uint32_t(a.base + 1)) : m_black.data();
            r.frac = a.frac;
        }
    }

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }

    // Pixel (x, y), inside the canvas, into out (blue, green, red).
    void Get(uint32_t x, uint32_t y, uint8_t* out) const { GetInRow(m_rows[y], x, out); }

    struct Row {
        bool inside;
        const uint8_t* first;   // picture row floor(pos), or black
        const uint8_t* second;  // the row below it, or black
        double frac;
    };
    const Row& RowAt(uint32_t y) const { return m_rows[y]; }

    void GetInRow(const Row& r, uint32_t x, uint8_t* out) const {
        const Column& c = m_cols[x];
        if (!c.inside || !r.inside) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        if (c.whole) {
            // fx = 0 on a picture column: gx a + fx b is a itself, so the value
            // is gy a + fy c; at fy = 0 that is a, at fy = 0.5 both products
            // and the sum are exact and the rounding is the integer average.
            const uint8_t* pa = r.first + c.first;
            const uint8_t* pc = r.second + c.first;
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
        const uint8_t* pa = c.first >= 0 ? r.first + c.first : kBlack;
        const uint8_t* pb = c.second >= 0 ? r.first + c.second : kBlack;
        const uint8_t* pc = c.first >= 0 ? r.second + c.first : kBlack;
        const uint8_t* pd = c.second >= 0 ? r.second + c.second : kBlack;
        for (int k = 0; k < 3; ++k)
            out[k] = Bilinear(pa[k], pb[k], pc[k], pd[k], c.frac, r.frac);
    }

  private:
    struct Column {
        bool inside;
        bool whole;         // on a picture column (fraction 0)
        int first, second;  // byte offsets in a row, -1: black
        double frac;
    };

    uint32_t m_width, m_height;
    std::vector<uint8_t> m_black;
    std::vector<Column> m_cols;
    std::vector<Row> m_rows;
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

bool CanPrepareInPart(const CStdImage& picture, const ViewAlignment& al) {
    const FitGeometry& fit = al.fit;
    return !picture.IsEmpty() && picture.GetBits() == 24 && fit.canvasWidth > 0 &&
           fit.canvasHeight > 0 && al.zoneX0 >= 0 && al.zoneY0 >= 0 && al.zoneX0 < al.zoneX1 &&
           al.zoneY0 < al.zoneY1 && al.zoneX1 <= fit.canvasWidth && al.zoneY1 <= fit.canvasHeight &&
           al.zoom3 == 1.0 && al.angle3 == 0.0;
}

uint32_t PreparedWidth(const ViewAlignment& al) {
    return uint32_t(al.zoneX1 - al.zoneX0);
}

uint32_t PreparedHeight(const ViewAlignment& al) {
    return uint32_t(al.zoneY1 - al.zoneY0);
}

bool PrepareInPart(const CStdImage& picture, const ViewAlignment& al, PixelReads at,
                   PartialPicture& out) {
    if (!CanPrepareInPart(picture, al))
        return false;
    const uint32_t pw = PreparedWidth(al), ph = PreparedHeight(al);
    if (!SortedInside(at.columns, pw) || !SortedInside(at.rows, ph))
        return false;
    const uint32_t cols = uint32_t(at.columns.size()), rows = uint32_t(at.rows.size());
    if (cols > 0 && rows > 0 &&
        (out.pixels.GetWidth() != cols || out.pixels.GetHeight() != rows ||
         out.pixels.GetBits() != 24)) {
        if (!out.pixels.AllocUninitialised(cols, rows, 24))
            return false;
    }
    if (cols == 0 || rows == 0)
        out.pixels.Empty();

    const FittedCanvas canvas(picture, al.fit);
    const int64_t cw = canvas.Width(), ch = canvas.Height();
    // The slot 3 shift: pixel (x, y) of the prepared view is the zone's pixel
    // (x + shift3X, y + shift3Y), black outside the zone. Shifts past the
    // zone are all alike.
    const int64_t s3x = std::clamp<int64_t>(al.shift3X, -int64_t{pw}, int64_t{pw});
    const int64_t s3y = std::clamp<int64_t>(al.shift3Y, -int64_t{ph}, int64_t{ph});
    // The zone's pixel (u, v) is the aligned canvas's (u + zoneX0 + shiftX,
    // v + zoneY0 + shiftY), black outside the canvas.
    const int64_t sx = std::clamp<int64_t>(al.shiftX, -cw, cw);
    const int64_t sy = std::clamp<int64_t>(al.shiftY, -ch, ch);
    // Aligned-canvas column of each prepared column read, -1 when black.
    std::vector<int64_t> canvasCol(cols), canvasRow(rows);
    for (uint32_t i = 0; i < cols; ++i) {
        const int64_t u = int64_t{at.columns[i]} + s3x;
        const int64_t x = u + al.zoneX0 + sx;
        canvasCol[i] = Within(u, pw) && Within(x, cw) ? x : -1;
    }
    for (uint32_t k = 0; k < rows; ++k) {
        const int64_t v = int64_t{at.rows[k]} + s3y;
        const int64_t y = v + al.zoneY0 + sy;
        canvasRow[k] = Within(v, ph) && Within(y, ch) ? y : -1;
    }

    const double z = al.zoom12, a = al.angle12;
    const bool aligned = z == 1.0 && a == 0.0;
    // The slot 1 + 2 zoom and rotation about (cw div 2, ch div 2) of the canvas.
    const double c = std::cos(a), s = std::sin(a);
    const int halfW = int(cw / 2), halfH = int(ch / 2);
    const double centreX = double(cw / 2), centreY = double(ch / 2);
    const double lastX = double(cw) - 1, lastY = double(ch) - 1;
    std::vector<double> dxCos(cols), dxSin(cols);
    for (uint32_t i = 0; i < cols; ++i) {
        const double dx = int(canvasCol[i]) - halfW;
        dxCos[i] = dx * c;
        dxSin[i] = dx * s;
    }
    const size_t pad = out.pixels.IsEmpty() ? 0 : out.pixels.GetRowStride() - size_t{cols} * 3;
    ParallelRows(rows, size_t{cols} * 3 * (aligned ? 8 : 32), [&](uint32_t begin, uint32_t end) {
        for (uint32_t k = begin; k < end; ++k) {
            uint8_t* dst = out.pixels.Row(k);
            std::memset(dst + size_t{cols} * 3, 0, pad);
            const int64_t y = canvasRow[k];
            if (y < 0) {
                std::memset(dst, 0, size_t{cols} * 3);
                continue;
            }
            const FittedCanvas::Row& canvasRowAt = canvas.RowAt(uint32_t(y));
            const double dy = int(y) - halfH;
            const double dySin = dy * s, dyCos = dy * c;
            for (uint32_t i = 0; i < cols; ++i, dst += 3) {
                const int64_t x = canvasCol[i];
                if (x < 0) {
                    dst[0] = dst[1] = dst[2] = 0;
                    continue;
                }
                if (aligned) {
                    canvas.GetInRow(canvasRowAt, uint32_t(x), dst);
                    continue;
                }
                const double xs = (dxCos[i] - dySin) / z + centreX;
                const double ys = (dyCos + dxSin[i]) / z + centreY;
                if (!(xs >= 0 && xs <= lastX && ys >= 0 && ys <= lastY)) {
                    dst[0] = dst[1] = dst[2] = 0;
                    continue;
                }
                const int x0 = int(xs), y0 = int(ys);
                const double fx = xs - x0, fy = ys - y0;
                uint8_t pa[3], pb[3] = {0, 0, 0}, pc[3] = {0, 0, 0}, pd[3] = {0, 0, 0};
                canvas.Get(uint32_t(x0), uint32_t(y0), pa);
                const bool right = x0 + 1 < cw, below = y0 + 1 < ch;
                if (right)
                    canvas.Get(uint32_t(x0 + 1), uint32_t(y0), pb);
                if (below)
                    canvas.Get(uint32_t(x0), uint32_t(y0 + 1), pc);
                if (right && below)
                    canvas.Get(uint32_t(x0 + 1), uint32_t(y0 + 1), pd);
                for (int ch3 = 0; ch3 < 3; ++ch3)
                    dst[ch3] = Bilinear(pa[ch3], pb[ch3], pc[ch3], pd[ch3], fx, fy);
            }
        }
    });
    out.width = pw;
    out.height = ph;
    out.at = std::move(at);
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
