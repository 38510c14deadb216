// What a resampling reads of its source, the plan that keeps of a decoded
// picture the pixels the preparation in part reads, and the resampling
// computed from a part.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "LargeBlock.h"
#include "ParallelRows.h"
#include "PartCanvas.h"
#include "PartialPrepare.h"

namespace pelorin {

using namespace part;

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

namespace {

// The plan of a part without zoom or rotation.
void PlanAlignedPart(const CanvasTables& tables, const PartGeometry& g, uint32_t pictureW,
                     uint32_t pictureH, uint32_t bandRows, SparsePicture& plan) {
    // Without zoom or rotation a pixel reads the picture columns of its
    // canvas column and the rows of its canvas row, when both are inside:
    // the marks are those columns on the bands of those rows.
    std::vector<uint8_t> column(pictureW, 0);
    for (int64_t x : g.canvasCol) {
        const CanvasTables::Column& c = x >= 0 ? tables.cols[size_t(x)] : CanvasTables::Column{};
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
}

// The plan of a zoomed or rotated part. False when its tables do not fit in
// memory.
bool PlanTurnedPart(const CanvasTables& tables, const PartGeometry& g, const PixelReads& at,
                    uint32_t pictureW, uint32_t pictureH, uint32_t bandRows, SparsePicture& plan) {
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

}  // namespace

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
        PlanAlignedPart(tables, g, pictureW, pictureH, bandRows, plan);
        return true;
    }
    return PlanTurnedPart(tables, g, at, pictureW, pictureH, bandRows, plan);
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
