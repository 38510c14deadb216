#include "DeviceInterleave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <utility>

#include "InterleaveGeometry.h"
#include "InterleaveKernels.h"
#include "ParallelRows.h"

namespace pelorin {

DeviceInterleaver::DeviceInterleaver(const DevicePrintRequest& request,
                                     const DevicePrintGeometry& geometry)
    : m_request(request), m_geometry(geometry), m_lines(DeviceLensLines(request, geometry)) {
    m_views.resize(static_cast<size_t>(std::max(0, request.viewCount)));
    m_slot.assign(m_lines.size(), -1);
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const int j = m_lines[l].view;
        if (j < 0)
            continue;
        ViewPlane& v = m_views[static_cast<size_t>(j)];
        m_slot[l] = static_cast<int32_t>(v.lines.size());
        v.lines.push_back(static_cast<int32_t>(l));
    }
}

void DeviceInterleaver::AddView(int j, const CStdImage& prepared) {
    std::vector<int32_t> rowAt, colAt;
    if (!prepared.IsEmpty() && prepared.GetBits() == 24) {
        rowAt.resize(prepared.GetHeight());
        colAt.resize(prepared.GetWidth());
        std::iota(rowAt.begin(), rowAt.end(), 0);
        std::iota(colAt.begin(), colAt.end(), 0);
    }
    Reduce(j, static_cast<int>(prepared.GetWidth()), static_cast<int>(prepared.GetHeight()),
           prepared, rowAt, colAt);
}

namespace {

// For each index below size, its place among the sorted indices read (-1:
// not read).
std::vector<int32_t> PlacesOf(const std::vector<uint32_t>& read, uint32_t size) {
    std::vector<int32_t> at(size, -1);
    for (size_t k = 0; k < read.size(); ++k)
        if (read[k] < size)
            at[read[k]] = static_cast<int32_t>(k);
    return at;
}

}  // namespace

void DeviceInterleaver::AddView(int j, const PartialPicture& prepared) {
    const std::vector<int32_t> rowAt = PlacesOf(prepared.at.rows, prepared.height);
    const std::vector<int32_t> colAt = PlacesOf(prepared.at.columns, prepared.width);
    const bool complete = prepared.pixels.GetBits() == 24 &&
                          prepared.pixels.GetWidth() == prepared.at.columns.size() &&
                          prepared.pixels.GetHeight() == prepared.at.rows.size();
    Reduce(j, complete ? static_cast<int>(prepared.width) : 0,
           complete ? static_cast<int>(prepared.height) : 0, prepared.pixels, rowAt, colAt);
}

namespace {

// Sorted, distinct.
std::vector<uint32_t> Distinct(std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

PixelReads DeviceInterleaver::ReadsOf(int j, uint32_t width, uint32_t height) const {
    PixelReads reads;
    if (j < 0 || j >= static_cast<int>(m_views.size()) || width == 0 || height == 0)
        return reads;
    const ViewPlane& v = m_views[static_cast<size_t>(j)];
    const bool flip = m_request.flip;
    // Across the lenses: the two pixels each of the view's lines mixes.
    std::vector<uint32_t> across;
    for (const int32_t l : v.lines) {
        const Tap t = TapAt(m_lines[static_cast<size_t>(l)].position,
                            static_cast<int>(flip ? height : width));
        across.push_back(static_cast<uint32_t>(t.i0));
        across.push_back(static_cast<uint32_t>(t.i1));
    }
    // Along them: the two pixels each device row (3D) or column (Flip) mixes.
    std::vector<uint32_t> along;
    const int count = flip ? m_geometry.width : m_geometry.height;
    const int size = static_cast<int>(flip ? width : height);
    if (!v.lines.empty())
        for (int i = 0; i < count; ++i) {
            const Tap t = TapAt((i + 0.5) / count, size);
            along.push_back(static_cast<uint32_t>(t.i0));
            along.push_back(static_cast<uint32_t>(t.i1));
        }
    reads.columns = Distinct(flip ? std::move(along) : std::move(across));
    reads.rows = Distinct(flip ? std::move(across) : std::move(along));
    return reads;
}

bool DeviceInterleaver::StartReduction(int j, int pw, int ph, const std::vector<int32_t>& rowAt,
                                       const std::vector<int32_t>& colAt) {
    if (j < 0 || j >= static_cast<int>(m_views.size()))
        return false;
    ViewPlane& v = m_views[static_cast<size_t>(j)];
    v.present = false;
    v.pixels.reset();
    v.rows = nullptr;
    if (pw < 1 || ph < 1)
        return false;
    v.sourceWidth = pw;
    v.sourceHeight = ph;
    const bool flip = m_request.flip;
    const size_t count = v.lines.size();
    v.lineTaps.resize(count);
    for (size_t k = 0; k < count; ++k)
        v.lineTaps[k] = TapAt(m_lines[static_cast<size_t>(v.lines[k])].position, flip ? ph : pw);
    // Every pixel read must have been computed; otherwise the view stays black.
    auto has = [](const std::vector<int32_t>& at, int32_t i) { return at[size_t(i)] >= 0; };
    for (const Tap& t : v.lineTaps)
        if (!has(flip ? rowAt : colAt, t.i0) || !has(flip ? rowAt : colAt, t.i1))
            return false;
    if (flip) {
        // A line keeps its device row, or the columns computed when the
        // print is wider than they are.
        const int32_t computed =
            colAt.empty() ? 0 : *std::max_element(colAt.begin(), colAt.end()) + 1;
        v.lineWidth = static_cast<size_t>(std::min<int32_t>(computed, m_geometry.width));
        // The device columns sample among the columns computed.
        v.alongTaps.resize(static_cast<size_t>(m_geometry.width));
        for (int x = 0; x < m_geometry.width; ++x) {
            Tap t = TapAt((x + 0.5) / m_geometry.width, pw);
            if (!has(colAt, t.i0) || !has(colAt, t.i1))
                return false;
            t.i0 = colAt[static_cast<size_t>(t.i0)];
            t.i1 = colAt[static_cast<size_t>(t.i1)];
            v.alongTaps[static_cast<size_t>(x)] = t;
        }
    } else {
        for (int y = 0; y < m_geometry.height; ++y) {
            const Tap t = TapAt((y + 0.5) / m_geometry.height, ph);
            if (!has(rowAt, t.i0) || !has(rowAt, t.i1))
                return false;
        }
    }
    // Not cleared: every row a device row reads is written (3D rows no
    // device row reads are left as they are). Flip lines kept narrower than
    // the print have a block of their own.
    const bool common = !flip || KeepsDeviceRows(v);
    if (common && m_planesHeight == 0) {
        m_planesHeight = ph;
        size_t bytes = 0;
        for (const ViewPlane& each : m_views) {
            m_planeOffset.push_back(bytes);
            // Flip: room for device rows, whichever way a view keeps its
            // lines now, for it may be given again and keep them so.
            bytes += PlaneBytes(each, ph, static_cast<size_t>(m_geometry.width));
        }
        // Whole huge pages: the last one costs one fault, not hundreds.
        m_planes = AllocatePixelBlock(ReusableBlockBytes(bytes));
        if (!m_planes) {
            m_outOfMemory = true;
            return false;
        }
    }
    // Flip device rows are as wide as the print whatever the view's size.
    if (common && m_planes && (flip || ph == m_planesHeight)) {
        v.rows = m_planes.get() + m_planeOffset[static_cast<size_t>(j)];
        return true;
    }
    v.pixels = AllocatePixelBlock(PlaneBytes(v, ph, v.lineWidth));
    v.rows = v.pixels.get();
    if (!v.pixels) {
        m_outOfMemory = true;
        return false;
    }
    return true;
}

size_t DeviceInterleaver::PlaneBytes(const ViewPlane& v, int sourceHeight, size_t lineWidth) const {
    const size_t rows = m_request.flip ? lineWidth : static_cast<size_t>(sourceHeight);
    return v.lines.size() * rows * 3;
}

size_t DeviceInterleaver::WideTaps(const std::vector<Tap>& taps, size_t rowPixels) {
    size_t k = 0;
    while (k < taps.size() && static_cast<size_t>(taps[k].i0) + 1 < rowPixels &&
           static_cast<size_t>(taps[k].i1) + 1 < rowPixels)
        ++k;
    return k;
}

void DeviceInterleaver::ReduceRow(const ViewPlane& v, const std::vector<Tap>& taps, size_t wide,
                                  const uint8_t* src, uint32_t y) {
    const size_t count = v.lines.size();
    ReduceTapsRow(taps.data(), count, wide, src, v.rows + y * count * 3);
}

namespace {

// The taps of a 3D view's lines moved to the columns colAt maps them to.
std::vector<DeviceInterleaver::Tap> TapsAmong(std::vector<DeviceInterleaver::Tap> taps,
                                              const std::vector<int32_t>& colAt) {
    for (DeviceInterleaver::Tap& t : taps) {
        t.i0 = colAt[static_cast<size_t>(t.i0)];
        t.i1 = colAt[static_cast<size_t>(t.i1)];
    }
    return taps;
}

}  // namespace

void DeviceInterleaver::ReduceFlipLine(const ViewPlane& v, size_t k, const uint8_t* a,
                                       const uint8_t* b) const {
    const Tap down = v.lineTaps[k];
    uint8_t* dst = v.rows + k * v.lineWidth * 3;
    if (!KeepsDeviceRows(v)) {
        // Down from the two source rows at every column computed; ComputeRow
        // samples it along the device row.
        for (size_t i = 0; i < v.lineWidth; ++i, dst += 3, a += 3, b += 3)
            for (int c = 0; c < 3; ++c)  // stored red, green, blue
                dst[c] = Mix(a[2 - c], b[2 - c], down.w);
        return;
    }
    // Down from the source rows at the two columns each device column
    // samples, then across them: the device row itself.
    const size_t width = static_cast<size_t>(m_geometry.width);
    for (size_t x = 0; x < width; ++x, dst += 3) {
        const Tap t = v.alongTaps[x];
        const uint8_t* a0 = a + 3 * static_cast<size_t>(t.i0);
        const uint8_t* b0 = b + 3 * static_cast<size_t>(t.i0);
        const uint8_t* a1 = a + 3 * static_cast<size_t>(t.i1);
        const uint8_t* b1 = b + 3 * static_cast<size_t>(t.i1);
        for (int c = 0; c < 3; ++c)  // stored red, green, blue
            dst[c] = Mix(Mix(a0[2 - c], b0[2 - c], down.w), Mix(a1[2 - c], b1[2 - c], down.w), t.w);
    }
}

void DeviceInterleaver::Reduce(int j, int pw, int ph, const CStdImage& prepared,
                               const std::vector<int32_t>& rowAt,
                               const std::vector<int32_t>& colAt) {
    if (prepared.IsEmpty() || prepared.GetBits() != 24) {
        pw = ph = 0;  // black
    }
    if (!StartReduction(j, pw, ph, rowAt, colAt))
        return;
    ViewPlane& v = m_views[static_cast<size_t>(j)];
    const size_t count = v.lines.size();
    if (!m_request.flip) {
        // Each source row keeps the columns the view shows, sampled across.
        const std::vector<Tap> taps = TapsAmong(v.lineTaps, colAt);
        const size_t wide = WideTaps(taps, prepared.GetWidth());
        ParallelRows(static_cast<uint32_t>(ph), count * 3, [&](uint32_t begin, uint32_t end) {
            for (uint32_t y = begin; y < end; ++y)
                if (rowAt[y] >= 0)
                    ReduceRow(v, taps, wide, prepared.Row(static_cast<uint32_t>(rowAt[y])), y);
        });
    } else {
        ParallelRows(static_cast<uint32_t>(count), static_cast<size_t>(m_geometry.width) * 3,
                     [&](uint32_t begin, uint32_t end) {
                         for (uint32_t k = begin; k < end; ++k) {
                             const Tap down = v.lineTaps[k];
                             ReduceFlipLine(
                                 v, k, prepared.Row(static_cast<uint32_t>(rowAt[size_t(down.i0)])),
                                 prepared.Row(static_cast<uint32_t>(rowAt[size_t(down.i1)])));
                         }
                     });
    }
    v.present = true;
}

bool DeviceInterleaver::AddViewByRows(int j, uint32_t width, uint32_t height, const PixelReads& at,
                                      const RowsPreparation& prepare) {
    if (width == 0 || height == 0 || j < 0 || j >= static_cast<int>(m_views.size()))
        return false;
    const std::vector<int32_t> rowAt = PlacesOf(at.rows, height);
    const std::vector<int32_t> colAt = PlacesOf(at.columns, width);
    if (!StartReduction(j, static_cast<int>(width), static_cast<int>(height), rowAt, colAt))
        return false;
    ViewPlane& v = m_views[static_cast<size_t>(j)];
    bool prepared = false;
    if (!m_request.flip) {
        const std::vector<Tap> taps = TapsAmong(v.lineTaps, colAt);
        const size_t wide = WideTaps(taps, at.columns.size());
        prepared = prepare(
            [&](uint32_t k0, uint32_t k1, const uint8_t* rows, size_t stride) {
                for (uint32_t k = k0; k < k1; ++k, rows += stride)
                    if (k < at.rows.size() && at.rows[k] < height)
                        ReduceRow(v, taps, wide, rows, at.rows[k]);
            },
            false);
    } else {
        // A line mixes two neighbouring rows of the part (or one with
        // itself): each run of rows comes with the row after it, and reduces
        // the lines whose first row it holds. The lines go down the view, so
        // those of a run are found by bisection.
        std::vector<int32_t> first(v.lines.size()), step(v.lines.size());
        bool neighbours = true;
        for (size_t k = 0; k < first.size() && neighbours; ++k) {
            const Tap down = v.lineTaps[k];
            first[k] = rowAt[size_t(down.i0)];
            step[k] = rowAt[size_t(down.i1)] - first[k];
            neighbours = (step[k] == 0 || step[k] == 1) && (k == 0 || first[k] >= first[k - 1]);
        }
        // Always so when `at` holds both rows of every line (neighbouring
        // prepared rows, so neighbours among the sorted rows read); a part
        // laid out otherwise is refused like one that lacks a pixel.
        prepared =
            neighbours &&
            prepare(
                [&](uint32_t k0, uint32_t k1, const uint8_t* rows, size_t stride) {
                    const auto from = std::lower_bound(first.begin(), first.end(), int32_t(k0));
                    const auto to = std::lower_bound(from, first.end(), int32_t(k1));
                    for (auto it = from; it != to; ++it) {
                        const size_t k = static_cast<size_t>(it - first.begin());
                        const uint8_t* a = rows + static_cast<size_t>(*it - int32_t(k0)) * stride;
                        ReduceFlipLine(v, k, a, a + static_cast<size_t>(step[k]) * stride);
                    }
                },
                true);
    }
    if (!prepared) {
        v.pixels.reset();
        v.rows = nullptr;
        return false;
    }
    v.present = true;
    return true;
}

void DeviceInterleaver::LayOutRows() const {
    // The views' blended rows one after the other, then black and the two
    // strip colours, and a byte of slack for the four-byte reads.
    std::vector<size_t> at(m_views.size(), 0);
    size_t bytes = 0;
    for (size_t j = 0; j < m_views.size(); ++j)
        if (m_views[j].present) {
            at[j] = bytes;
            bytes += m_views[j].lines.size() * 3;
        }
    m_blendBytes = bytes + 10;
    const int32_t black = static_cast<int32_t>(bytes), blue = black + 3, red = black + 6;
    m_source.resize(m_lines.size());
    for (size_t x = 0; x < m_lines.size(); ++x) {
        const int view = m_lines[x].view;
        int32_t from = black;
        if (view == LensLine::kBlue)
            from = blue;
        else if (view == LensLine::kRed)
            from = red;
        else if (view >= 0 && view < static_cast<int>(m_views.size()) &&
                 m_views[static_cast<size_t>(view)].present)
            from = static_cast<int32_t>(at[static_cast<size_t>(view)]) + 3 * m_slot[x];
        m_source[x] = from;
    }
}

void DeviceInterleaver::ComputeRow(int y, uint8_t* out) const {
    const size_t width = static_cast<size_t>(m_geometry.width);
    if (!m_request.flip) {
        // Each view's two rows blended as one run of bytes (vectorised), all
        // views side by side, then gathered into the device row: four bytes
        // a pixel, the fourth overwritten by the next (the last goes alone).
        thread_local std::vector<uint8_t> blend;
        if (blend.size() < m_blendBytes)
            blend.resize(m_blendBytes);
        uint8_t* const blended = blend.data();
        const double position = (y + 0.5) / m_geometry.height;
        size_t at = 0;
        for (const ViewPlane& v : m_views) {
            if (!v.present)
                continue;
            const Tap t = TapAt(position, v.sourceHeight);
            const size_t bytes = v.lines.size() * 3;
            MixBytes(v.rows + static_cast<size_t>(t.i0) * bytes,
                     v.rows + static_cast<size_t>(t.i1) * bytes, t.w, blended + at, bytes);
            at += bytes;
        }
        PutColour(blended + at, 0);
        PutColour(blended + at + 3, kStripBlue);
        PutColour(blended + at + 6, kStripRed);
        const int32_t* source = m_source.data();
        for (size_t x = 0; x + 1 < width; ++x)
            std::memcpy(out + 3 * x, blended + source[x], 4);
        if (width > 0)
            std::memcpy(out + 3 * (width - 1), blended + source[width - 1], 3);
        return;
    }
    std::memset(out, 0, width * 3);
    const LensLine& line = m_lines[static_cast<size_t>(y)];
    if (IsStripLine(line.view)) {
        for (size_t x = 0; x < width; ++x)
            PutColour(out + 3 * x, StripLineColour(line.view));
        return;
    }
    if (line.view < 0)
        return;
    const ViewPlane& v = m_views[static_cast<size_t>(line.view)];
    if (!v.present)
        return;
    const uint8_t* kept =
        v.rows + static_cast<size_t>(m_slot[static_cast<size_t>(y)]) * v.lineWidth * 3;
    if (KeepsDeviceRows(v)) {
        std::memcpy(out, kept, width * 3);
        return;
    }
    // Down already: along the row now, the same mixes in the same order.
    for (size_t x = 0; x < width; ++x, out += 3) {
        const Tap t = v.alongTaps[x];
        const uint8_t* p0 = kept + 3 * static_cast<size_t>(t.i0);
        const uint8_t* p1 = kept + 3 * static_cast<size_t>(t.i1);
        for (int c = 0; c < 3; ++c)
            out[c] = Mix(p0[c], p1[c], t.w);
    }
}

bool DeviceInterleaver::Write(RowSink& sink, int bandRows) const {
    if (!m_geometry.ok || m_outOfMemory)
        return false;
    LayOutRows();
    const size_t rowBytes = static_cast<size_t>(m_geometry.width) * 3;
    const RowSource rows{[this, rowBytes](int y0, int count, uint8_t* rgb) {
                             for (int r = 0; r < count; ++r)
                                 ComputeRow(y0 + r, rgb + static_cast<size_t>(r) * rowBytes);
                         },
                         std::max(bandRows, 0)};
    return WritePicture(sink, m_geometry.width, m_geometry.height, m_geometry.dpi, rows);
}

}  // namespace pelorin
