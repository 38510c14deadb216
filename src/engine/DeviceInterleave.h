#pragma once
// The interleaved picture computed at the printer's own resolution: every
// device line across the lenses shows the view its lens phase chooses (see
// DevicePrintGeometry.h), sampled where that line lies on the print, so each
// view keeps its physical size and every lens holds every view in order.
//
// The picture's rows are made where a RowSink takes them (a file writer's
// strip in the worker that compresses it, a printer page's band over the
// cores): beside the view being prepared, memory holds each view reduced to
// the lines it shows (together one picture as wide as the print and as high
// as the views in 3D; in Flip as high as the print and as wide as the views,
// or as the print when that is narrower) and what the sink holds.
// A view is prepared only at the pixels its lines read (PartialPrepare.h)
// whenever its alignment allows it; the whole preparation stays the fallback
// and the reference.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ComputeProgress.h"
#include "DeviceKernels.h"
#include "DevicePrintGeometry.h"
#include "InterleaveKernels.h"
#include "PartialPrepare.h"
#include "RowSink.h"
#include "StdImage.h"

namespace pelorin {

class PrintProject;

// The views as they arrive, reduced, then the picture band by band.
class DeviceInterleaver {
  public:
    DeviceInterleaver(const DevicePrintRequest& request, const DevicePrintGeometry& geometry);
    // Takes what view j (24-bit, the prepared view) shows. An empty picture,
    // or a view never given, leaves that view's lines black.
    void AddView(int j, const CStdImage& prepared);
    // The pixels of view j's prepared picture (width x height) that AddView
    // reads: what a partial preparation must compute.
    PixelReads ReadsOf(int j, uint32_t width, uint32_t height) const;
    // AddView from a view prepared at ReadsOf's pixels (or more): the same
    // reduction. A part that lacks a pixel read leaves the view black.
    void AddView(int j, const PartialPicture& prepared);
    // AddView from a partial preparation run by prepare(consumer, withNext),
    // which hands the prepared rows of `at` (width x height) to the consumer
    // (PrepareInPart with its withNext); each row is reduced as it comes, so
    // the part is never held whole. False when prepare fails or its pixels
    // lack one the lines read (the view is then black).
    using RowsPreparation = std::function<bool(const PartRowsConsumer&, bool withNext)>;
    bool AddViewByRows(int j, uint32_t width, uint32_t height, const PixelReads& at,
                       const RowsPreparation& prepare);
    // The picture into sink: Begin, its rows (made where the sink takes
    // them, in bands of bandRows when above 0: RowSource), Finish.
    bool Write(RowSink& sink, int bandRows = 0) const;
    // A view's reduction did not fit in memory: Write fails.
    bool OutOfMemory() const { return m_outOfMemory; }

    // The sampling kernels (DeviceKernels.h), by their names here.
    using Tap = DeviceTap;
    static Tap TapAt(double position, int size) { return DeviceTapAt(position, size); }
    static uint8_t Mix(uint8_t a, uint8_t b, uint32_t w) { return MixByte(a, b, w); }

  private:
    struct ViewPlane {
        bool present = false;
        int sourceWidth = 0, sourceHeight = 0;
        std::vector<int32_t> lines;  // device lines (columns in 3D, rows in Flip) it shows
        std::vector<Tap> lineTaps;   // where each samples the view across the lenses
        std::vector<Tap> alongTaps;  // Flip: every device column, among the columns computed
        // Flip: a line is kept as its device row (sampled along), or, when
        // the print is wider than the columns computed, as those columns
        // (sampled along as its device row is made), whichever is narrower.
        size_t lineWidth = 0;  // Flip: pixels a line keeps
        // 3D: sourceHeight rows of lines.size() RGB pixels; Flip: lines.size()
        // rows of lineWidth pixels. In `pixels`, or in the views' common block.
        uint8_t* rows = nullptr;
        PixelBlock pixels;
    };
    // Checks that the pixels known (rowAt, colAt: -1 where not computed) hold
    // every pixel view j's lines read, sets its taps and gives it its
    // memory; false leaves the view black.
    bool StartReduction(int j, int width, int height, const std::vector<int32_t>& rowAt,
                        const std::vector<int32_t>& colAt);
    // Bytes of v's reduction: in 3D from views sourceHeight rows high, in
    // Flip with lineWidth pixels a line.
    size_t PlaneBytes(const ViewPlane& v, int sourceHeight, size_t lineWidth) const;
    // How many of the first taps leave a byte after both their pixels in a
    // row of rowPixels pixels (the taps go left to right).
    static size_t WideTaps(const std::vector<Tap>& taps, size_t rowPixels);
    // Flip: line k of view v from its two source rows a and b (the pixels
    // of the columns computed).
    void ReduceFlipLine(const ViewPlane& v, size_t k, const uint8_t* a, const uint8_t* b) const;
    // 3D: source row y (its pixels, at the columns colAt maps to) into view
    // v's reduction; the first `wide` taps as WideTaps counts them.
    static void ReduceRow(const ViewPlane& v, const std::vector<Tap>& taps, size_t wide,
                          const uint8_t* src, uint32_t y);
    // The reduction of view j from a prepared picture of width x height
    // whose row y is pixels' row rowAt[y] and column x its pixel colAt[x]
    // (-1: not computed).
    void Reduce(int j, int width, int height, const CStdImage& pixels,
                const std::vector<int32_t>& rowAt, const std::vector<int32_t>& colAt);
    // 3D: where each device column's pixel comes from in ComputeRow's
    // blended rows, for the views given so far (before computing rows).
    void LayOutRows() const;
    void ComputeRow(int y, uint8_t* out) const;
    // Flip: whether v's lines are kept as device rows (else as its columns).
    bool KeepsDeviceRows(const ViewPlane& v) const {
        return v.lineWidth == static_cast<size_t>(m_geometry.width);
    }

    DevicePrintRequest m_request;
    DevicePrintGeometry m_geometry;
    std::vector<LensLine> m_lines;
    std::vector<int32_t> m_slot;  // index of each device line among its view's lines
    std::vector<ViewPlane> m_views;
    // One block for the reductions of every view (in 3D: as high as the
    // first one given), each in its own stretch: a few huge pages instead of
    // a fault per page of each view's (LargeBlock.h). 3D views of another
    // height have their own.
    PixelBlock m_planes;
    int m_planesHeight = 0;
    std::vector<size_t> m_planeOffset;
    bool m_outOfMemory = false;
    mutable std::vector<int32_t> m_source;  // LayOutRows: offset of each column's pixel
    mutable size_t m_blendBytes = 0;
};

// Whether a device line belongs to the alignment strip, and its colour.
inline bool IsStripLine(int view) {
    return view == LensLine::kBlue || view == LensLine::kRed;
}
inline uint32_t StripLineColour(int view) {
    return view == LensLine::kBlue ? kStripBlue : kStripRed;
}

struct DeviceInterleaveOutcome {
    bool computed = false;  // false: refused, out of memory, or the sink failed
    bool reported = false;  // the user was told why it was not computed
    int viewsInPart = 0;    // views prepared only at the pixels their lines read
    DevicePrintGeometry geometry;
};

// The whole job on the project's views (in mode "Calcul" or later): geometry,
// every view prepared at full resolution and reduced, then the picture into
// sink. A refused geometry shows its message, a print too large for memory
// kTooLargeMessage (both reported); a view that cannot be read shows "Loading
// failed" and stays black, as in the interleave computation. A sink that
// fails is left to the caller to report.
DeviceInterleaveOutcome InterleaveAtResolution(const PrintProject& project,
                                               const DevicePrintRequest& request, RowSink& sink,
                                               ComputeProgress* progress, int bandRows = 0);

// The same picture written plainly, pixel by pixel, from whole prepared
// views: what DeviceInterleaver's reductions are checked against.
std::vector<uint8_t> DeviceInterleaveReference(const DevicePrintRequest& request,
                                               const DevicePrintGeometry& geometry,
                                               const std::vector<CImage>& prepared);

}  // namespace pelorin
