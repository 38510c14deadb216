#include "DeviceInterleave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "DecodeAhead.h"
#include "InterleaveGeometry.h"
#include "InterleaveKernels.h"
#include "ParallelRows.h"
#include "PrepareView.h"
#include "PrintProject.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

// A band: large enough that starting the threads of a band is nothing
// beside its work, small enough to stay near the caches.
constexpr size_t kBandBytes = size_t{4} << 20;

void PutColour(uint8_t* p, uint32_t rgb) {
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
}

uint32_t StripColour(int view) {
    return view == LensLine::kBlue ? kStripBlue : kStripRed;
}

bool IsStrip(int view) {
    return view == LensLine::kBlue || view == LensLine::kRed;
}

}  // namespace

DeviceInterleaver::Tap DeviceInterleaver::TapAt(double position, int size) {
    Tap t;
    if (size <= 1)
        return t;
    const double s = position * size - 0.5;
    if (!(s > 0.0))
        return t;
    if (s >= size - 1) {
        t.i0 = t.i1 = size - 1;
        return t;
    }
    t.i0 = static_cast<int32_t>(s);
    t.w = static_cast<uint32_t>(std::lround((s - t.i0) * 256.0));
    if (t.w == 256) {
        ++t.i0;
        t.w = 0;
    }
    t.i1 = std::min(t.i0 + 1, size - 1);
    return t;
}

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
    if (j < 0 || j >= static_cast<int>(m_views.size()))
        return;
    ViewPlane& v = m_views[static_cast<size_t>(j)];
    v.present = false;
    v.pixels.clear();
    v.pixels.shrink_to_fit();
    if (prepared.IsEmpty() || prepared.GetBits() != 24)
        return;
    const int pw = static_cast<int>(prepared.GetWidth());
    const int ph = static_cast<int>(prepared.GetHeight());
    v.sourceWidth = pw;
    v.sourceHeight = ph;
    const bool flip = m_request.flip;
    v.lineTaps.resize(v.lines.size());
    for (size_t k = 0; k < v.lines.size(); ++k)
        v.lineTaps[k] = TapAt(m_lines[static_cast<size_t>(v.lines[k])].position, flip ? ph : pw);
    const size_t count = v.lines.size();
    try {
        v.pixels.resize(flip ? count * static_cast<size_t>(pw) * 3
                             : static_cast<size_t>(ph) * count * 3);
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        return;
    }
    if (!flip) {
        // Each source row keeps the columns the view shows, sampled across.
        ParallelRows(static_cast<uint32_t>(ph), count * 3, [&](uint32_t begin, uint32_t end) {
            for (uint32_t y = begin; y < end; ++y) {
                const uint8_t* src = prepared.Row(y);
                uint8_t* dst = v.pixels.data() + y * count * 3;
                for (size_t k = 0; k < count; ++k, dst += 3) {
                    const Tap t = v.lineTaps[k];
                    const uint8_t* a = src + 3 * static_cast<size_t>(t.i0);
                    const uint8_t* b = src + 3 * static_cast<size_t>(t.i1);
                    dst[0] = Mix(a[2], b[2], t.w);  // stored blue, green, red
                    dst[1] = Mix(a[1], b[1], t.w);
                    dst[2] = Mix(a[0], b[0], t.w);
                }
            }
        });
    } else {
        // Each row the view shows, sampled down from the source rows; the
        // columns are sampled when the row is written.
        ParallelRows(static_cast<uint32_t>(count), static_cast<size_t>(pw) * 3,
                     [&](uint32_t begin, uint32_t end) {
                         for (uint32_t k = begin; k < end; ++k) {
                             const Tap t = v.lineTaps[k];
                             const uint8_t* a = prepared.Row(static_cast<uint32_t>(t.i0));
                             const uint8_t* b = prepared.Row(static_cast<uint32_t>(t.i1));
                             uint8_t* dst = v.pixels.data() + k * static_cast<size_t>(pw) * 3;
                             for (int x = 0; x < pw; ++x, a += 3, b += 3, dst += 3) {
                                 dst[0] = Mix(a[2], b[2], t.w);
                                 dst[1] = Mix(a[1], b[1], t.w);
                                 dst[2] = Mix(a[0], b[0], t.w);
                             }
                         }
                     });
        v.alongTaps.resize(static_cast<size_t>(m_geometry.width));
        for (int x = 0; x < m_geometry.width; ++x)
            v.alongTaps[static_cast<size_t>(x)] = TapAt((x + 0.5) / m_geometry.width, pw);
    }
    v.present = true;
}

void DeviceInterleaver::ComputeRow(int y, uint8_t* out) const {
    const size_t width = static_cast<size_t>(m_geometry.width);
    std::memset(out, 0, width * 3);
    if (!m_request.flip) {
        for (size_t x = 0; x < width; ++x)
            if (IsStrip(m_lines[x].view))
                PutColour(out + 3 * x, StripColour(m_lines[x].view));
        const double position = (y + 0.5) / m_geometry.height;
        for (const ViewPlane& v : m_views) {
            if (!v.present)
                continue;
            const Tap t = TapAt(position, v.sourceHeight);
            const size_t count = v.lines.size();
            const uint8_t* a = v.pixels.data() + static_cast<size_t>(t.i0) * count * 3;
            const uint8_t* b = v.pixels.data() + static_cast<size_t>(t.i1) * count * 3;
            for (size_t k = 0; k < count; ++k, a += 3, b += 3) {
                uint8_t* p = out + 3 * static_cast<size_t>(v.lines[k]);
                p[0] = Mix(a[0], b[0], t.w);
                p[1] = Mix(a[1], b[1], t.w);
                p[2] = Mix(a[2], b[2], t.w);
            }
        }
        return;
    }
    const LensLine& line = m_lines[static_cast<size_t>(y)];
    if (IsStrip(line.view)) {
        for (size_t x = 0; x < width; ++x)
            PutColour(out + 3 * x, StripColour(line.view));
        return;
    }
    if (line.view < 0)
        return;
    const ViewPlane& v = m_views[static_cast<size_t>(line.view)];
    if (!v.present)
        return;
    const uint8_t* row = v.pixels.data() + static_cast<size_t>(m_slot[static_cast<size_t>(y)]) *
                                               static_cast<size_t>(v.sourceWidth) * 3;
    for (size_t x = 0; x < width; ++x, out += 3) {
        const Tap t = v.alongTaps[x];
        const uint8_t* a = row + 3 * static_cast<size_t>(t.i0);
        const uint8_t* b = row + 3 * static_cast<size_t>(t.i1);
        out[0] = Mix(a[0], b[0], t.w);
        out[1] = Mix(a[1], b[1], t.w);
        out[2] = Mix(a[2], b[2], t.w);
    }
}

void DeviceInterleaver::ComputeRows(int y0, int count, uint8_t* rgb) const {
    const size_t rowBytes = static_cast<size_t>(m_geometry.width) * 3;
    ParallelRows(static_cast<uint32_t>(count), rowBytes, [&](uint32_t begin, uint32_t end) {
        for (uint32_t r = begin; r < end; ++r)
            ComputeRow(y0 + static_cast<int>(r), rgb + r * rowBytes);
    });
}

bool DeviceInterleaver::Write(RowSink& sink, int bandRows) const {
    if (!m_geometry.ok || m_outOfMemory)
        return false;
    const size_t rowBytes = static_cast<size_t>(m_geometry.width) * 3;
    if (bandRows <= 0) {
        // About kBandBytes, in whole multiples of what the sink takes
        // without copying.
        const int multiple =
            std::max(1, sink.BandRowsMultiple(m_geometry.width, m_geometry.height));
        const size_t rows = std::clamp<size_t>(kBandBytes / rowBytes, 1, 1 << 16);
        bandRows = static_cast<int>(std::max<size_t>(1, rows / static_cast<size_t>(multiple)) *
                                    static_cast<size_t>(multiple));
    }
    bandRows = std::min(bandRows, m_geometry.height);
    std::vector<uint8_t> band;
    try {
        band.resize(static_cast<size_t>(bandRows) * rowBytes);
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        return false;
    }
    if (!sink.Begin(m_geometry.width, m_geometry.height, m_geometry.dpi))
        return false;
    for (int y = 0; y < m_geometry.height; y += bandRows) {
        const int count = std::min(bandRows, m_geometry.height - y);
        ComputeRows(y, count, band.data());
        if (!sink.WriteRows(band.data(), count))
            return false;
    }
    return sink.Finish();
}

DeviceInterleaveOutcome InterleaveAtResolution(const PrintProject& project,
                                               const DevicePrintRequest& request, RowSink& sink,
                                               ComputeProgress* progress, int bandRows) {
    DeviceInterleaveOutcome outcome;
    outcome.geometry = ComputeDevicePrintGeometry(request);
    if (!outcome.geometry.ok) {
        if (!outcome.geometry.message.empty())
            ShowUserMessage(outcome.geometry.message);
        outcome.reported = true;
        return outcome;
    }
    DeviceInterleaver interleaver(request, outcome.geometry);
    const int N = std::min(request.viewCount, project.viewCount);
    std::vector<std::string> paths;
    for (int j = 0; j < N; ++j)
        paths.push_back(project.views[static_cast<size_t>(j)].path);
    // As in the interleave computation: the next file decodes while the
    // current view is prepared, once the preparation is past its fit.
    DecodeAhead decoder(std::move(paths), 0);
    decoder.Start(1);
    for (int j = 0; j < N; ++j) {
        if (progress) {
            progress->Caption("calcul de l'image " + std::to_string(j + 1), j + 1, N);
            progress->Background();
        }
        CImage decoded;
        // A file that cannot be read is reported by the preparation.
        const bool loaded = decoder.Take(static_cast<size_t>(j), decoded);
        CImage prepared =
            PrepareDecodedView(project, project.views[static_cast<size_t>(j)], loaded,
                               std::move(decoded), [progress, &decoder, j](int step, int total) {
                                   if (step == 2)
                                       decoder.Start(static_cast<size_t>(j) + 1);
                                   if (progress)
                                       progress->Step(step, total);
                               });
        interleaver.AddView(j, ToTrueColour(std::move(prepared)));
    }
    outcome.computed = interleaver.Write(sink, bandRows);
    if (interleaver.OutOfMemory()) {
        ShowUserMessage(kTooLargeMessage);
        outcome.reported = true;
    }
    return outcome;
}

std::vector<uint8_t> DeviceInterleaveReference(const DevicePrintRequest& request,
                                               const DevicePrintGeometry& g,
                                               const std::vector<CImage>& prepared) {
    using Tap = DeviceInterleaver::Tap;
    const auto mix = DeviceInterleaver::Mix;
    std::vector<uint8_t> out(static_cast<size_t>(g.width) * g.height * 3, 0);
    const std::vector<LensLine> lines = DeviceLensLines(request, g);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const LensLine& line = lines[static_cast<size_t>(request.flip ? y : x)];
            uint8_t* p = out.data() + (static_cast<size_t>(y) * g.width + x) * 3;
            if (IsStrip(line.view)) {
                PutColour(p, StripColour(line.view));
                continue;
            }
            if (line.view < 0 || line.view >= static_cast<int>(prepared.size()))
                continue;
            const CImage& v = prepared[static_cast<size_t>(line.view)];
            if (v.IsEmpty() || v.GetBits() != 24)
                continue;
            const int pw = static_cast<int>(v.GetWidth()), ph = static_cast<int>(v.GetHeight());
            // 3D samples across the row first, Flip down the column first.
            const Tap across = DeviceInterleaver::TapAt(line.position, request.flip ? ph : pw);
            const Tap along = request.flip ? DeviceInterleaver::TapAt((x + 0.5) / g.width, pw)
                                           : DeviceInterleaver::TapAt((y + 0.5) / g.height, ph);
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;  // red, green, blue of 0x00RRGGBB
                auto at = [&](int sx, int sy) {
                    return static_cast<uint8_t>(v.GetPixelFast(sx, sy) >> shift);
                };
                uint8_t value;
                if (!request.flip) {
                    const uint8_t top =
                        mix(at(across.i0, along.i0), at(across.i1, along.i0), across.w);
                    const uint8_t bottom =
                        mix(at(across.i0, along.i1), at(across.i1, along.i1), across.w);
                    value = mix(top, bottom, along.w);
                } else {
                    const uint8_t left =
                        mix(at(along.i0, across.i0), at(along.i0, across.i1), across.w);
                    const uint8_t right =
                        mix(at(along.i1, across.i0), at(along.i1, across.i1), across.w);
                    value = mix(left, right, along.w);
                }
                p[c] = value;
            }
        }
    }
    return out;
}

}  // namespace pelorin
