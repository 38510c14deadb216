#include "ResampleKernels.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ParallelRows.h"

namespace pelorin::resample {
namespace {

// Resampling does several multiplies per byte written: weigh a row's bytes
// accordingly so that mid-sized pictures are split over the cores too.
constexpr size_t kWorkPerByte = 8;

// The background as the bytes of one pixel (blue, green, red for 24 bits).
struct BackgroundPixel {
    uint8_t bytes[3] = {0, 0, 0};
    BackgroundPixel(uint16_t bits, uint32_t value) {
        if (bits == 24) {
            bytes[0] = uint8_t(value);
            bytes[1] = uint8_t(value >> 8);
            bytes[2] = uint8_t(value >> 16);
        } else {
            bytes[0] = uint8_t(value);
        }
    }
};

// A source row made of background pixels: stands for the rows just above and
// below the picture, so interpolation reads them like any other row.
std::vector<uint8_t> BackgroundRow(uint32_t width, int channels, const BackgroundPixel& bg) {
    std::vector<uint8_t> row(size_t(width) * channels);
    for (size_t k = 0; k < row.size(); ++k)
        row[k] = bg.bytes[k % channels];
    return row;
}

// Byte values as doubles: a table load is cheaper than an integer-to-double
// conversion in the inner loops, and gives the same value.
struct ByteDoubles {
    double v[256];
    constexpr ByteDoubles() : v() {
        for (int i = 0; i < 256; ++i)
            v[i] = i;
    }
};
constexpr ByteDoubles kByteDouble;

void ZeroPadding(CStdImage& dest, uint32_t y, size_t used) {
    std::memset(dest.Row(y) + used, 0, dest.GetRowStride() - used);
}

// ---------------------------------------------------------------------------
// Scaling without rotation.

// Sampling of one axis: for destination index k the source position
// pos = (k - count div 2) / scale + centre, whether it is interpolated, and
// its integer part and fraction.
struct Axis {
    std::vector<uint8_t> inside;
    std::vector<int> base;     // floor(pos)
    std::vector<double> frac;  // pos - floor(pos)
    std::vector<double> rest;  // 1 - frac
    // Maximal runs [first, second) of consecutive inside indices.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
};

// The centre index of a destination side: the window's result's, or count div 2.
int HalfOf(uint32_t count, int half) {
    return half >= 0 ? half : int(count / 2);
}

Axis MakeAxis(uint32_t count, int half, int origin, double scale, double centre, uint32_t size,
              Bounds bounds) {
    Axis a;
    a.inside.assign(count, 0);
    a.base.assign(count, 0);
    a.frac.assign(count, 0.0);
    a.rest.assign(count, 1.0);
    const double last = double(size) - 1;
    for (uint32_t k = 0; k < count; ++k) {
        const double pos = (int(k) + origin - half) / scale + centre;
        const bool in = bounds == Bounds::kTruncated ? (pos > -1.0 && pos < double(size))
                                                     : (pos >= 0 && pos <= last);
        if (!in)
            continue;
        const double fl = std::floor(pos);
        a.inside[k] = 1;
        a.base[k] = int(fl);
        a.frac[k] = pos - fl;
        a.rest[k] = 1 - a.frac[k];
        if (!a.runs.empty() && a.runs.back().second == k)
            ++a.runs.back().second;
        else
            a.runs.emplace_back(k, k + 1);
    }
    return a;
}

// True when the columns of the run sample whole consecutive source pixels, so
// a row with a whole vertical position is a plain copy of source bytes.
bool IsCopyRun(const Axis& ax, std::pair<uint32_t, uint32_t> run, uint32_t srcWidth) {
    for (uint32_t i = run.first; i < run.second; ++i) {
        if (ax.frac[i] != 0 || ax.base[i] < 0 || uint32_t(ax.base[i]) >= srcWidth)
            return false;
        if (i > run.first && ax.base[i] != ax.base[i - 1] + 1)
            return false;
    }
    return true;
}

template <int C, bool Round>
class SeparableScaler {
  public:
    SeparableScaler(const CStdImage& src, CStdImage& dst, const Axis& ax, const Axis& ay,
                    const BackgroundPixel& bg)
        : src_(src),
          dst_(dst),
          ax_(ax),
          ay_(ay),
          bg_(bg),
          bgRow_(BackgroundRow(src.GetWidth(), C, bg)) {
        for (const auto& run : ax_.runs)
            copyRun_.push_back(IsCopyRun(ax_, run, src.GetWidth()));
    }

    void Rows(uint32_t begin, uint32_t end) const {
        const uint32_t width = dst_.GetWidth();
        // Horizontal sums of the two most recently used source rows.
        std::vector<double> cache[2] = {std::vector<double>(size_t(width) * C),
                                        std::vector<double>(size_t(width) * C)};
        long key[2] = {kNoRow, kNoRow};
        for (uint32_t j = begin; j < end; ++j) {
            uint8_t* out = dst_.Row(j);
            ZeroPadding(dst_, j, size_t(width) * C);
            if (!ay_.inside[j]) {
                FillBackground(out, 0, width);
                continue;
            }
            const long y0 = ay_.base[j];
            const double fy = ay_.frac[j], gy = ay_.rest[j];
            uint32_t done = 0;
            for (size_t r = 0; r < ax_.runs.size(); ++r) {
                const auto [first, last] = ax_.runs[r];
                FillBackground(out, done, first);
                done = last;
                if (fy == 0 && copyRun_[r]) {
                    // Weights 1 and 0 everywhere: the sum is the source byte itself.
                    std::memcpy(out + size_t(first) * C,
                                SourceRow(y0) + size_t(ax_.base[first]) * C,
                                size_t(last - first) * C);
                    continue;
                }
                if (copyRun_[r]) {
                    // Whole source columns: the horizontal sum 1 * p + 0 * q is the
                    // byte p itself, so only the vertical weights remain.
                    BlendRows(out, first, last, SourceRow(y0) + size_t(ax_.base[first]) * C,
                              SourceRow(y0 + 1) + size_t(ax_.base[first]) * C, gy, fy);
                    continue;
                }
                const double* h0 = Horizontal(y0, cache, key, fy == 0 ? kNoRow : y0 + 1);
                if (fy == 0) {
                    // gy * h0 + 0 * h1 is h0 exactly (h1 is finite and not negative).
                    for (size_t k = size_t(first) * C; k < size_t(last) * C; ++k)
                        out[k] = ToByte(h0[k]);
                    continue;
                }
                const double* h1 = Horizontal(y0 + 1, cache, key, y0);
                for (size_t k = size_t(first) * C; k < size_t(last) * C; ++k)
                    out[k] = ToByte(gy * h0[k] + fy * h1[k]);
            }
            FillBackground(out, done, width);
        }
    }

  private:
    static constexpr long kNoRow = -2;  // below any row index (rows start at -1)

    static uint8_t ToByte(double v) { return Round ? uint8_t(int(v + 0.5)) : uint8_t(int(v)); }

    const uint8_t* SourceRow(long y) const {
        return y < 0 || y >= long(src_.GetHeight()) ? bgRow_.data() : src_.Row(uint32_t(y));
    }

    // gy * a + fy * b for the bytes of columns [first, last) of two source rows.
    // Halfway between two rows (the fit of a picture with an odd side lands
    // there) both products and their sum are exact, so the rounded value is
    // the integer average, which vectorises to a byte average instruction.
    static void BlendRows(uint8_t* out, uint32_t first, uint32_t last, const uint8_t* a,
                          const uint8_t* b, double gy, double fy) {
        uint8_t* o = out + size_t(first) * C;
        const size_t n = size_t(last - first) * C;
        if (gy == 0.5 && fy == 0.5) {
            constexpr unsigned kBias = Round ? 1 : 0;
            for (size_t k = 0; k < n; ++k)
                o[k] = uint8_t((unsigned(a[k]) + b[k] + kBias) >> 1);
            return;
        }
        for (size_t k = 0; k < n; ++k)
            o[k] = ToByte(gy * kByteDouble.v[a[k]] + fy * kByteDouble.v[b[k]]);
    }

    void FillBackground(uint8_t* out, uint32_t from, uint32_t to) const {
        for (uint32_t i = from; i < to; ++i)
            for (int c = 0; c < C; ++c)
                out[size_t(i) * C + c] = bg_.bytes[c];
    }

    // The horizontal sums (1 - fx) * p(x0, y) + fx * p(x0 + 1, y) of every
    // inside column for source row y, from the cache when present. keep is a
    // row that must stay cached (the other row of the current pair).
    const double* Horizontal(long y, std::vector<double> (&cache)[2], long (&key)[2],
                             long keep) const {
        if (key[0] == y)
            return cache[0].data();
        if (key[1] == y)
            return cache[1].data();
        const int slot = key[0] == keep && keep != kNoRow ? 1 : 0;
        key[slot] = y;
        double* h = cache[slot].data();
        const uint8_t* row = SourceRow(y);
        const long w = long(src_.GetWidth());
        for (const auto& [first, last] : ax_.runs) {
            for (uint32_t i = first; i < last; ++i) {
                const long x0 = ax_.base[i];
                const uint8_t* pa = x0 >= 0 ? row + x0 * C : bg_.bytes;
                const uint8_t* pb = x0 + 1 < w ? row + (x0 + 1) * C : bg_.bytes;
                const double fx = ax_.frac[i], gx = ax_.rest[i];
                for (int c = 0; c < C; ++c)
                    h[size_t(i) * C + c] = gx * pa[c] + fx * pb[c];
            }
        }
        return h;
    }

    const CStdImage& src_;
    CStdImage& dst_;
    const Axis& ax_;
    const Axis& ay_;
    const BackgroundPixel& bg_;
    std::vector<uint8_t> bgRow_;
    std::vector<bool> copyRun_;
};

template <int C, bool Round>
void RunSeparable(const CStdImage& src, CStdImage& dst, const Axis& ax, const Axis& ay,
                  const BackgroundPixel& bg) {
    const SeparableScaler<C, Round> scaler(src, dst, ax, ay, bg);
    ParallelRows(dst.GetHeight(), size_t(dst.GetWidth()) * C * kWorkPerByte,
                 [&](uint32_t begin, uint32_t end) { scaler.Rows(begin, end); });
}

// ---------------------------------------------------------------------------
// Scaling with rotation.

// Rotation terms that depend on the column only: dx cos a and dx sin a.
struct ColumnTerms {
    std::vector<double> dxCos, dxSin;
};

ColumnTerms MakeColumnTerms(uint32_t width, int half, int origin, double c, double s) {
    ColumnTerms t;
    t.dxCos.resize(width);
    t.dxSin.resize(width);
    for (uint32_t i = 0; i < width; ++i) {
        const double dx = int(i) + origin - half;
        t.dxCos[i] = dx * c;
        t.dxSin[i] = dx * s;
    }
    return t;
}

// Source positions of destination row j, into xs and ys (kept apart from the
// interpolation so that this loop of divisions runs on vector units).
void RowPositions(const ColumnTerms& t, const Request& r, double c, double s, uint32_t j,
                  int halfHeight, double* xs, double* ys) {
    const double dy = int(j) + r.originY - halfHeight;
    const double dySin = dy * s, dyCos = dy * c;
    const size_t n = t.dxCos.size();
    const double* dxCos = t.dxCos.data();
    const double* dxSin = t.dxSin.data();
    for (size_t i = 0; i < n; ++i) {
        xs[i] = (dxCos[i] - dySin) / r.scaleX + r.cx;
        ys[i] = (dyCos + dxSin[i]) / r.scaleY + r.cy;
    }
}

template <int C, bool Round>
void RotateBytes(const CStdImage& src, CStdImage& dst, const Request& r,
                 const BackgroundPixel& bg) {
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    const uint32_t width = dst.GetWidth();
    const ColumnTerms terms = MakeColumnTerms(width, HalfOf(width, r.halfWidth), r.originX, c, s);
    const int halfHeight = HalfOf(dst.GetHeight(), r.halfHeight);
    const std::vector<uint8_t> bgRow = BackgroundRow(src.GetWidth(), C, bg);
    const int w = int(src.GetWidth()), h = int(src.GetHeight());
    const double lastX = w - 1.0, lastY = h - 1.0;
    const double innerX = w - 2.0, innerY = h - 2.0;  // a right and a lower neighbour inside
    const uint8_t* base = src.Data();
    const size_t stride = src.GetRowStride();
    ParallelRows(
        dst.GetHeight(), size_t(width) * C * kWorkPerByte, [&](uint32_t begin, uint32_t end) {
            std::vector<double> xsRow(width), ysRow(width);
            for (uint32_t j = begin; j < end; ++j) {
                RowPositions(terms, r, c, s, j, halfHeight, xsRow.data(), ysRow.data());
                uint8_t* out = dst.Row(j);
                ZeroPadding(dst, j, size_t(width) * C);
                for (uint32_t i = 0; i < width; ++i, out += C) {
                    const double xs = xsRow[i], ys = ysRow[i];
                    if (xs >= 0 && xs <= innerX && ys >= 0 && ys <= innerY) {
                        // All four neighbours inside the picture (almost every
                        // pixel of a small rotation): no edge cases to select.
                        const int x0 = int(xs), y0 = int(ys);
                        const double fx = xs - x0, fy = ys - y0;
                        const double gx = 1 - fx, gy = 1 - fy;
                        const uint8_t* pa = base + size_t(y0) * stride + size_t(x0) * C;
                        const uint8_t* pc = pa + stride;
                        for (int k = 0; k < C; ++k) {
                            const double v =
                                gy * (gx * kByteDouble.v[pa[k]] + fx * kByteDouble.v[pa[k + C]]) +
                                fy * (gx * kByteDouble.v[pc[k]] + fx * kByteDouble.v[pc[k + C]]);
                            out[k] = Round ? uint8_t(int(v + 0.5)) : uint8_t(int(v));
                        }
                        continue;
                    }
                    if (!(xs >= 0 && xs <= lastX && ys >= 0 && ys <= lastY)) {
                        for (int k = 0; k < C; ++k)
                            out[k] = bg.bytes[k];
                        continue;
                    }
                    // Not negative here, so truncation is the floor.
                    const int x0 = int(xs), y0 = int(ys);
                    const double fx = xs - x0, fy = ys - y0;
                    const double gx = 1 - fx, gy = 1 - fy;
                    // The right and lower neighbours may be one beyond the picture
                    // (at weight 0): they read as background.
                    const uint8_t* row0 = src.Row(uint32_t(y0));
                    const uint8_t* row1 = y0 + 1 < h ? src.Row(uint32_t(y0 + 1)) : bgRow.data();
                    const bool right = x0 + 1 < w;
                    const uint8_t* pa = row0 + size_t(x0) * C;
                    const uint8_t* pb = right ? pa + C : bg.bytes;
                    const uint8_t* pc = row1 + size_t(x0) * C;
                    const uint8_t* pd = right ? pc + C : bg.bytes;
                    for (int k = 0; k < C; ++k) {
                        const double v =
                            gy * (gx * pa[k] + fx * pb[k]) + fy * (gx * pc[k] + fx * pd[k]);
                        out[k] = Round ? uint8_t(int(v + 0.5)) : uint8_t(int(v));
                    }
                }
            }
        });
}

// 1-bit pictures: the interpolated 0..1 value is truncated, so a pixel is set
// only when all its weight lies on set pixels.
void RotateBits(const CStdImage& src, CStdImage& dst, const Request& r, bool bgSet) {
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    const uint32_t width = dst.GetWidth();
    const ColumnTerms terms = MakeColumnTerms(width, HalfOf(width, r.halfWidth), r.originX, c, s);
    const int halfHeight = HalfOf(dst.GetHeight(), r.halfHeight);
    const int w = int(src.GetWidth()), h = int(src.GetHeight());
    const double lastX = w - 1.0, lastY = h - 1.0;
    const double bgValue = bgSet ? 1.0 : 0.0;
    auto bit = [&](int x, int y) -> double {
        if (x >= w || y >= h)
            return bgValue;
        return double((src.Row(uint32_t(y))[x >> 3] >> (7 - (x & 7))) & 1);
    };
    ParallelRows(dst.GetHeight(), size_t(width) * kWorkPerByte, [&](uint32_t begin, uint32_t end) {
        std::vector<double> xsRow(width), ysRow(width);
        for (uint32_t j = begin; j < end; ++j) {
            RowPositions(terms, r, c, s, j, halfHeight, xsRow.data(), ysRow.data());
            uint8_t* out = dst.Row(j);
            std::memset(out, 0, dst.GetRowStride());
            for (uint32_t i = 0; i < width; ++i) {
                const double xs = xsRow[i], ys = ysRow[i];
                bool set = bgSet;
                if (xs >= 0 && xs <= lastX && ys >= 0 && ys <= lastY) {
                    const int x0 = int(xs), y0 = int(ys);
                    const double fx = xs - x0, fy = ys - y0;
                    const double v = (1 - fy) * ((1 - fx) * bit(x0, y0) + fx * bit(x0 + 1, y0)) +
                                     fy * ((1 - fx) * bit(x0, y0 + 1) + fx * bit(x0 + 1, y0 + 1));
                    set = int(v) != 0;
                }
                if (set)
                    out[i >> 3] |= uint8_t(0x80u >> (i & 7));
            }
        }
    });
}

}  // namespace

bool RotationIsIdentity(double angle) {
    return std::cos(angle) == 1.0 && std::sin(angle) == 0.0;
}

void ScaleSeparable(const CStdImage& source, CStdImage& dest, const Request& r, Bounds bounds) {
    const Axis ax = MakeAxis(dest.GetWidth(), HalfOf(dest.GetWidth(), r.halfWidth), r.originX,
                             r.scaleX, r.cx, source.GetWidth(), bounds);
    const Axis ay = MakeAxis(dest.GetHeight(), HalfOf(dest.GetHeight(), r.halfHeight), r.originY,
                             r.scaleY, r.cy, source.GetHeight(), bounds);
    const BackgroundPixel bg(source.GetBits(), r.background);
    if (source.GetBits() == 24)
        RunSeparable<3, true>(source, dest, ax, ay, bg);
    else
        RunSeparable<1, false>(source, dest, ax, ay, bg);
}

void ScaleRotate(const CStdImage& source, CStdImage& dest, const Request& r) {
    const BackgroundPixel bg(source.GetBits(), r.background);
    switch (source.GetBits()) {
        case 24:
            RotateBytes<3, true>(source, dest, r, bg);
            break;
        case 8:
            RotateBytes<1, false>(source, dest, r, bg);
            break;
        default:
            RotateBits(source, dest, r, r.background != 0);
            break;
    }
}

}  // namespace pelorin::resample
