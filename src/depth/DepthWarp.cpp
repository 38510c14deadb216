#include "DepthWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelorin::depth {
namespace {

class RowPainter {
  public:
    RowPainter(const uint8_t* source, const uint16_t* depth, uint32_t width, const ViewShift& shift,
               uint8_t* target, WarpScratch& scratch)
        : m_source(source),
          m_depth(depth),
          m_width(width),
          m_last(static_cast<int64_t>(width) - 1),
          m_shift(shift),
          m_target(target),
          m_covered(scratch.covered.data()),
          m_targetDepth(scratch.depth.data()),
          m_position(scratch.position.data() + 1),
          m_scratch(scratch) {
        // Where each source pixel lands; -1 and width stand for the edge
        // pixels once more, one pixel further out.
        for (int64_t x = -1; x <= m_last + 1; ++x) {
            const uint16_t level = m_depth[std::clamp<int64_t>(x, 0, m_last)];
            m_position[x] =
                static_cast<double>(x) + m_shift.shiftPerLevel * (level - m_shift.keyLevel);
        }
    }

    // The segment from source pixel x to x + 1: spread over the target pixels
    // it covers, [t0, t1); a reversed or torn one draws pixel x alone at the
    // target pixel its own position falls in.
    void Segment(int64_t x) {
        const int64_t a = std::clamp<int64_t>(x, 0, m_last);
        const int64_t b = std::clamp<int64_t>(x + 1, 0, m_last);
        const double t0 = m_position[x];
        const double t1 = m_position[x + 1];
        const double length = t1 - t0;
        if (!(length > 0.0) || length > kGapSegment) {
            if (x >= 0)
                Point(a, t0);
            return;
        }
        const double first = std::max(std::ceil(t0), 0.0);
        if (first >= m_width)
            return;
        const double end = std::min(t1, static_cast<double>(m_width));
        const double step = 1.0 / length;
        const uint8_t* c0 = m_source + 3 * a;
        const uint8_t* c1 = m_source + 3 * b;
        const double d0 = m_depth[a], d1 = m_depth[b];
        for (double u = first; u < end; u += 1.0) {
            const double f = (u - t0) * step;
            const size_t at = static_cast<size_t>(u);
            uint8_t* out = m_target + 3 * at;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(c0[c] + f * (c1[c] - c0[c]) + 0.5);
            m_targetDepth[at] = static_cast<uint16_t>(d0 + f * (d1 - d0) + 0.5);
            m_covered[at] = 1;
        }
    }

    // Fills every run of target pixels nothing was drawn on; returns how many.
    uint32_t FillHoles() {
        uint32_t filled = 0;
        uint32_t u = 0;
        while (u < m_width) {
            if (m_covered[u]) {
                ++u;
                continue;
            }
            uint32_t end = u;
            while (end < m_width && !m_covered[end])
                ++end;
            filled += end - u;
            const bool hasLeft = u > 0, hasRight = end < m_width;
            if (!hasLeft && !hasRight) {
                // Nothing of the row landed in the picture: keep the photograph's row.
                std::memcpy(m_target, m_source, size_t{3} * m_width);
                return filled;
            }
            // The lower level is the farther side: the background the near
            // object uncovered.
            if (hasLeft && (!hasRight || m_targetDepth[u - 1] <= m_targetDepth[end]))
                FillFrom(u - 1, u, end, -1);
            else
                FillFrom(end, u, end, +1);
            u = end;
        }
        return filled;
    }

  private:
    void Point(int64_t x, double t) {
        const double u = std::ceil(t);
        if (u < 0.0 || u >= m_width)
            return;
        const size_t at = static_cast<size_t>(u);
        std::memcpy(m_target + 3 * at, m_source + 3 * x, 3);
        m_targetDepth[at] = m_depth[x];
        m_covered[at] = 1;
    }

    // Fills [begin, end) from the background beside it at edge, mirrored out
    // of the hole (direction: -1 the background lies left, +1 right): hole
    // pixel i takes the i-th pixel beyond edge that lies at the background's
    // depth or farther. Nearer things among them (another object in front of
    // the same background) are stepped over rather than ending the texture,
    // which would repeat a narrow strip; back and forth over what was found
    // when the row has too little of it.
    void FillFrom(uint32_t edge, uint32_t begin, uint32_t end, int direction) {
        const uint32_t edgeLevel = m_targetDepth[edge];
        const uint32_t limit = edgeLevel + kBackgroundTolerance;
        const uint32_t count = end - begin;
        std::vector<uint32_t>& samples = m_scratch.samples;
        samples.clear();
        const int64_t farthest = int64_t{8} * count + 16;  // bounds the search per hole
        for (int64_t p = edge, steps = 0;
             p >= 0 && p < m_width && samples.size() < count && steps < farthest;
             p += direction, ++steps) {
            if (m_covered[p] && m_targetDepth[p] <= limit)
                samples.push_back(static_cast<uint32_t>(p));
        }
        const int64_t found = static_cast<int64_t>(samples.size());  // edge at least
        for (uint32_t i = 0; i < count; ++i) {
            int64_t m = i % (2 * found);
            if (m >= found)
                m = 2 * found - 1 - m;
            const size_t to = direction < 0 ? begin + i : end - 1 - i;
            std::memcpy(m_target + 3 * to, m_target + 3 * size_t{samples[m]}, 3);
            m_targetDepth[to] = static_cast<uint16_t>(edgeLevel);
            m_covered[to] = 1;
        }
    }

    const uint8_t* m_source;
    const uint16_t* m_depth;
    uint32_t m_width;
    int64_t m_last;
    ViewShift m_shift;
    uint8_t* m_target;
    uint8_t* m_covered;
    uint16_t* m_targetDepth;
    double* m_position;  // indexed from -1
    WarpScratch& m_scratch;
};

}  // namespace

ViewShift ShiftForView(int index, int count, double parallax, double key) {
    const double centre = (count - 1) / 2.0;
    const double place = (index - centre) / (count - 1);
    return {-place * parallax / (255.0 * kLevelsPerGrey), key * kLevelsPerGrey};
}

uint32_t WarpRow(const uint8_t* source, const uint16_t* depth, uint32_t width,
                 const ViewShift& shift, uint8_t* target, WarpScratch& scratch) {
    if (width == 0)
        return 0;
    scratch.covered.assign(width, 0);
    scratch.depth.resize(width);
    scratch.position.resize(size_t{width} + 2);
    RowPainter painter(source, depth, width, shift, target, scratch);
    const int64_t last = static_cast<int64_t>(width) - 1;
    // Of two source points that land on one target point, the nearer one
    // started further back and moved further: drawing against the direction
    // near pixels move (right to left when they move right) draws it last.
    if (shift.shiftPerLevel > 0) {
        for (int64_t x = last; x >= -1; --x)
            painter.Segment(x);
    } else {
        for (int64_t x = -1; x <= last; ++x)
            painter.Segment(x);
    }
    return painter.FillHoles();
}

}  // namespace pelorin::depth
