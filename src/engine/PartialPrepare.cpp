// Pixel-by-pixel evaluation of the preparation's resampling steps. Each
// sample below repeats the kernels' definitions exactly (ResampleKernels):
// the source position of a destination index is (index - half) / scale +
// centre for plain scaling and ((dx cos a - dy sin a) / scale + centre,
// (dy cos a + dx sin a) / scale + centre) with rotation; the value is
// gy (gx a + fx b) + fy (gx c + fx d), rounded as int(v + 0.5), with the
// neighbours beyond the picture reading as the black background. Plain
// scaling's shortcuts (fy = 0, whole columns) give these same values, and a
// rotation by 0 gives plain scaling's positions, so one sample serves both.
// Asked for every pixel of a picture kept whole, the kernels themselves
// compute the window on the canvas (PrepareWholeByWindows): whole rows at
// vector speed rather than a pixel at a time.
#include "PartialPrepare.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "CoordinateTransform.h"
#include "LargeBlock.h"
#include "ParallelRows.h"
#include "PartCanvas.h"
#include "TurnedPartRows.h"

namespace pelorin {

using namespace part;

uint32_t PreparedWidth(const ViewAlignment& al) {
    return uint32_t(al.zoneX1 - al.zoneX0);
}

uint32_t PreparedHeight(const ViewAlignment& al) {
    return uint32_t(al.zoneY1 - al.zoneY0);
}

namespace {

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
    const size_t work = size_t{cols} * 3 * (g.aligned ? 8 : 32);
    // Rows handed out in runs of about a sixteenth of the part: a turned
    // view's rows cost more where they cross the canvas than in its black
    // corners, and equal halves left one core waiting.
    const uint32_t run = std::max<uint32_t>(rows / 16, 16);
    ParallelTakes(rows, work, run, [&](const auto& take) {
        auto writer = newWriter();
        std::vector<uint8_t*> turnedRows;
        uint32_t begin = 0, end = 0;
        while (take(begin, end))
            for (uint32_t k0 = begin; k0 < end; k0 += chunkRows) {
                const uint32_t k1 = std::min(end, k0 + chunkRows);
                const uint32_t last = withNext ? std::min(rows, k1 + 1) : k1;
                if (!g.aligned) {
                    // The chunk's rows together: the kernel walks them column by column.
                    turnedRows.clear();
                    for (uint32_t k = k0; k < last; ++k)
                        turnedRows.push_back(writer.Row(k, k0));
                    TurnedPartRows(canvas, g, k0, last, turnedRows.data());
                    writer.Done(k0, k1);
                    continue;
                }
                for (uint32_t k = k0; k < last; ++k) {
                    uint8_t* dst = writer.Row(k, k0);
                    if (allWhole) {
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

// Rows straight into a picture's rows, their padding cleared.
struct RowsIntoPicture {
    CStdImage& pixels;
    size_t used, pad;
    uint8_t* Row(uint32_t k, uint32_t) {
        uint8_t* dst = pixels.Row(k);
        std::memset(dst + used, 0, pad);
        return dst;
    }
    void Done(uint32_t, uint32_t) {}
};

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
    const size_t used = size_t{cols} * 3;
    const size_t pad = out.pixels.IsEmpty() ? 0 : out.pixels.GetRowStride() - used;
    if (!ComputePartRows(picture, al, at, std::max(rows, 1u), false, [&] {
            return RowsIntoPicture{out.pixels, used, pad};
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

// One axis of the whole view: prepared index i reads canvas index i + offset
// where that lies on both the zone (after the slot 3 shift) and the canvas;
// [first, last) are those indices, black around them.
struct WholeAxis {
    int64_t first = 0, last = 0, offset = 0;
};

WholeAxis WholeAxisOf(int64_t prepared, int64_t canvas, int64_t zone0, int64_t shift3,
                      int64_t shift) {
    // Clamped as GeometryOf clamps them: shifts past the zone or canvas are all alike.
    const int64_t s3 = std::clamp<int64_t>(shift3, -prepared, prepared);
    const int64_t s = std::clamp<int64_t>(shift, -canvas, canvas);
    WholeAxis a;
    a.offset = s3 + zone0 + s;
    a.first = std::max<int64_t>({0, -s3, -a.offset});
    a.last = std::min<int64_t>({prepared, prepared - s3, canvas - a.offset});
    a.last = std::max(a.last, a.first);
    return a;
}

// Every pixel of the prepared view of a picture kept whole. The pixels on the
// canvas form one rectangle, computed by the resampling kernels' windows (the
// fit alone when nothing turns or zooms; else the fitted canvas, then the
// window of its zoom and rotation): whole rows at a time, the same bytes as
// the pixel-by-pixel part. picture is emptied once nothing reads it, when
// release is given (the caller's own copy, to keep the peak down).
bool PrepareWholeByWindows(const CStdImage& picture, const ViewAlignment& al, CImage* release,
                           CImage& out, const PrepareProgress& progress) {
    const auto report = [&](int step) {
        if (progress)
            progress(step, 5);
    };
    const int64_t pw = PreparedWidth(al), ph = PreparedHeight(al);
    const int64_t cw = al.fit.canvasWidth, ch = al.fit.canvasHeight;
    const WholeAxis ax = WholeAxisOf(pw, cw, al.zoneX0, al.shift3X, al.shiftX);
    const WholeAxis ay = WholeAxisOf(ph, ch, al.zoneY0, al.shift3Y, al.shiftY);
    CImage inside;
    if (ax.first < ax.last && ay.first < ay.last) {
        const ResampleWindow window{int(cw),
                                    int(ch),
                                    int(ax.first + ax.offset),
                                    int(ay.first + ay.offset),
                                    int(ax.last - ax.first),
                                    int(ay.last - ay.first)};
        const double sw = picture.GetWidth(), sh = picture.GetHeight();
        if (al.zoom12 == 1.0 && al.angle12 == 0.0) {
            if (!ScaleWindow(picture, inside, sw * 0.5, sh * 0.5, window, 1.0, 1.0, 0))
                return false;
            if (release)
                release->Empty();
            report(2);
            report(3);  // nothing turns
        } else {
            CImage canvas;
            if (!CCoordinateTransform::ScaleFixed(picture, canvas, sw * 0.5, sh * 0.5, int(cw),
                                                  int(ch), 1.0, 1.0, 0))
                return false;
            if (release)
                release->Empty();
            report(2);
            if (!ScaleAndRotateWindow(canvas, inside, double(cw / 2), double(ch / 2), window,
                                      al.zoom12, al.zoom12, al.angle12, 0))
                return false;
            report(3);
        }
        report(4);  // the shifts are in the window
        if (inside.GetWidth() == pw && inside.GetHeight() == ph) {
            out = std::move(inside);  // the usual case: the zone lies on the canvas
            report(5);
            return true;
        }
    } else {
        if (release)
            release->Empty();
        report(2);  // nothing of the picture shows: no pass at all
        report(3);
        report(4);
    }
    CImage whole;
    if (!whole.Alloc(uint32_t(pw), uint32_t(ph), 24, 0))
        return false;
    for (uint32_t y = 0; y < inside.GetHeight(); ++y)
        std::memcpy(whole.Row(uint32_t(ay.first + y)) + ax.first * 3, inside.Row(y),
                    size_t{inside.GetWidth()} * 3);
    out = std::move(whole);
    report(5);
    return true;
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

bool PrepareWhole(const CStdImage& picture, const ViewAlignment& al, CImage& out,
                  const PrepareProgress& progress) {
    return CanPrepareInPart(picture, al) &&
           PrepareWholeByWindows(picture, al, nullptr, out, progress);
}

bool PrepareWhole(CImage&& picture, const ViewAlignment& al, CImage& out,
                  const PrepareProgress& progress) {
    return CanPrepareInPart(picture, al) &&
           PrepareWholeByWindows(picture, al, &picture, out, progress);
}

void ApplyIntensity(const ViewEntry& view, SparsePicture& picture) {
    for (SparsePicture::Band& band : picture.bands)
        if (!band.pixels.IsEmpty())
            ApplyIntensity(view, band.pixels);
}

}  // namespace pelorin
