/*
 * Writes the pixels of the interleaved output: the alignment strip's coloured lines in the margin,
 * and one view's strip spread into the lens blocks. The fast forms first work out every target
 * line (MarginLine, LensLineMap) and then copy bytes through row pointers, splitting the 3D work
 * into row ranges with ParallelRows. The reference forms call SetPixelFast for each pixel.
 * Distribution does nothing when StripFits fails, while the strip painters skip each line that
 * falls outside the picture.
 */
#include "InterleaveKernels.h"

#include <cstring>

#include "ParallelRows.h"

namespace pelorin {

namespace {

uint32_t StripColour(const LensLayout& l, int view) {
    return view < l.viewCount / 2 ? kStripBlue : kStripRed;
}

// Line index of lens k, view j, line c of the view (the strip's painting order).
int MarginLine(const LensLayout& l, int k, int view, int c) {
    return (l.viewCount * k - view) * l.n - c;
}

bool Is24(const CStdImage& img) {
    return !img.IsEmpty() && img.GetBits() == 24;
}

// The strip fits the output: right depth, its lines across the output's other
// dimension, and every target line inside the output.
bool StripFits(const CStdImage& strip, const CStdImage& out, const LensLayout& l) {
    if (!Is24(strip) || !Is24(out) || l.n < 1 || l.nL < 1 || l.viewCount < 1)
        return false;
    // These products are taken in 64 bits so large counts cannot overflow int. lastTarget is the
    // highest line any view reaches (view 0, last lens, c = 1), and the lowest is marginPx, so
    // this one bound covers every write.
    const int64_t lines = static_cast<int64_t>(l.n) * l.nL;
    const int64_t lastTarget = l.marginPx + static_cast<int64_t>(l.viewCount) * l.nL * l.n - 1;
    if (!l.flip)
        return strip.GetWidth() == lines && strip.GetHeight() == out.GetHeight() &&
               lastTarget < out.GetWidth();
    return strip.GetHeight() == lines && strip.GetWidth() == out.GetWidth() &&
           lastTarget < out.GetHeight();
}

}  // namespace

std::vector<int> LensLineMap(const LensLayout& l, int view) {
    std::vector<int> map(static_cast<size_t>(l.n) * l.nL);
    for (size_t s = 0; s < map.size(); ++s)
        map[s] = LensTargetLine(l, view, static_cast<int>(s));
    return map;
}

void PaintAlignmentStripReference(CStdImage& out, const LensLayout& l, int marginLenses) {
    if (out.IsEmpty())
        return;
    const int lines = static_cast<int>(l.flip ? out.GetHeight() : out.GetWidth());
    const int across = static_cast<int>(l.flip ? out.GetWidth() : out.GetHeight());
    for (int j = 0; j < l.viewCount; ++j) {
        const uint32_t colour = StripColour(l, j);
        for (int k = 1; k <= marginLenses; ++k) {
            for (int c = 1; c <= l.n; ++c) {
                const int index = MarginLine(l, k, j, c);
                // Out-of-range lines are dropped one at a time, the same filter the fast form
                // applies.
                if (index < 0 || index >= lines)
                    continue;
                for (int a = 0; a < across; ++a) {
                    if (l.flip)
                        out.SetPixelFast(a, index, colour);
                    else
                        out.SetPixelFast(index, a, colour);
                }
            }
        }
    }
}

void PaintAlignmentStrip(CStdImage& out, const LensLayout& l, int marginLenses) {
    // Non-24-bit pictures are painted through SetPixelFast. With no margin lens or with n < 1, the
    // reference loops run zero times and nothing is painted.
    if (!Is24(out) || marginLenses < 1 || l.n < 1) {
        PaintAlignmentStripReference(out, l, marginLenses);  // other depths: rare, keep exact
        return;
    }
    const int lines = static_cast<int>(l.flip ? out.GetHeight() : out.GetWidth());
    struct Mark {
        int line;
        uint32_t colour;
    };
    // Target lines and colours are listed once, so each row of the 3D loop only walks this list.
    std::vector<Mark> marks;
    for (int j = 0; j < l.viewCount; ++j)
        for (int k = 1; k <= marginLenses; ++k)
            for (int c = 1; c <= l.n; ++c) {
                const int index = MarginLine(l, k, j, c);
                if (index >= 0 && index < lines)
                    marks.push_back({index, StripColour(l, j)});
            }
    if (marks.empty())
        return;

    const uint32_t width = out.GetWidth();
    if (l.flip) {
        // Whole rows of one colour: fill one row per colour, copy it in.
        std::vector<uint8_t> blue(3 * static_cast<size_t>(width)), red(blue.size());
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(&blue[3 * x], "\xE8\x03\x00", 3);
            std::memcpy(&red[3 * x], "\x00\x00\xC8", 3);
        }
        for (const Mark& m : marks)
            std::memcpy(out.Row(static_cast<uint32_t>(m.line)),
                        (m.colour == kStripBlue ? blue : red).data(), blue.size());
        return;
    }
    // 3D: the same columns in every row.
    ParallelRows(out.GetHeight(), marks.size() * 3, [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y) {
            uint8_t* row = out.Row(y);
            for (const Mark& m : marks) {
                uint8_t* p = row + 3 * static_cast<size_t>(m.line);
                // The constant's low byte goes to the pixel's first byte, then the next two bytes
                // in order.
                p[0] = static_cast<uint8_t>(m.colour);
                p[1] = static_cast<uint8_t>(m.colour >> 8);
                p[2] = static_cast<uint8_t>(m.colour >> 16);
            }
        }
    });
}

void DistributeStripReference(const CStdImage& strip, CStdImage& out, const LensLayout& l,
                              int view) {
    if (!StripFits(strip, out, l))
        return;
    for (int k = 1; k <= l.nL; ++k) {
        for (int c = 1; c <= l.n; ++c) {
            const int s = (k - 1) * l.n + c - 1;
            // This is the line LensTargetLine gives for strip line s, here rebuilt from lens k and
            // line c.
            const int t = l.marginPx + (l.viewCount * k - view) * l.n - c;
            if (!l.flip) {
                for (int y = 0; y < static_cast<int>(strip.GetHeight()); ++y)
                    out.SetPixelFast(t, y, strip.GetPixelFast(s, y));
            } else {
                for (int x = 0; x < static_cast<int>(strip.GetWidth()); ++x)
                    out.SetPixelFast(x, t, strip.GetPixelFast(x, s));
            }
        }
    }
}

void DistributeStrip(const CStdImage& strip, CStdImage& out, const LensLayout& l, int view) {
    if (!StripFits(strip, out, l))
        return;
    const std::vector<int> map = LensLineMap(l, view);
    if (l.flip) {
        // StripFits made the strip as wide as out, so each strip row is copied whole onto its
        // target row.
        const size_t bytes = 3 * static_cast<size_t>(strip.GetWidth());
        for (size_t s = 0; s < map.size(); ++s)
            std::memcpy(out.Row(static_cast<uint32_t>(map[s])), strip.Row(static_cast<uint32_t>(s)),
                        bytes);
        return;
    }
    // 3D: each output row gathers the strip row's pixels into their lens columns.
    const size_t count = map.size();
    // Pixel s of each strip row lands at column map[s] of the same output row; StripFits has
    // already matched the heights.
    ParallelRows(strip.GetHeight(), count * 3, [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y) {
            const uint8_t* src = strip.Row(y);
            uint8_t* dst = out.Row(y);
            for (size_t s = 0; s < count; ++s) {
                uint8_t* p = dst + 3 * static_cast<size_t>(map[s]);
                p[0] = src[3 * s];
                p[1] = src[3 * s + 1];
                p[2] = src[3 * s + 2];
            }
        }
    });
}

}  // namespace pelorin
