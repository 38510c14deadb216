#pragma once
// One view of a photograph seen from a camera moved sideways, made row by row
// from the photograph and its depth (fitted to the photograph's size).
//
// A pixel of depth d (0 far .. 255 near, as a real number) moves across by
//   shift = -(i - (N - 1) / 2) / (N - 1) * P * (d - k) / 255
// pixels in view i of N: near pixels move left as i grows, pixels at the key
// depth k stay where they are, and P is the whole parallax between the first
// and the last view at the nearest depth.
//
// Each row is drawn as a strip of segments between neighbouring pixels, every
// segment spread linearly over the target pixels it covers: a flat surface
// comes out as the photograph moved by a fraction of a pixel, a slanted one
// stretched or squeezed evenly, with no seam and no beat between the pixel
// grid and the shift. Segments are drawn from the far side towards the near
// one (the order in which a nearer point always comes later), so nearer
// surfaces cover farther ones without a depth test. A segment that opens more
// than kGapSegment pixels is a depth edge, not a surface: it is left out, and
// the hole it leaves behind the near object is filled from its far side with
// the background's own texture, mirrored out of the hole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DepthMap.h"

namespace pelorin::depth {

// A segment longer than this (in target pixels) spans a depth edge.
inline constexpr double kGapSegment = 2.0;
// Pixels beside a hole count as its background while their depth stays within
// this many 16-bit levels (4 grey levels) of the hole's edge.
inline constexpr uint32_t kBackgroundTolerance = 4 * kLevelsPerGrey;

// What one view needs: the shift of a pixel is
// shiftPerLevel * (level - keyLevel), levels in 16 bits.
struct ViewShift {
    double shiftPerLevel = 0.0;
    double keyLevel = 0.0;
};

// View index of count (count >= 2), whole parallax P pixels, key depth k in
// 0 .. 255.
ViewShift ShiftForView(int index, int count, double parallax, double key);

// Per-thread working rows, sized on first use.
struct WarpScratch {
    std::vector<uint8_t> covered;
    std::vector<uint16_t> depth;
    std::vector<double> position;   // where each source pixel lands
    std::vector<uint32_t> samples;  // background pixels a hole is filled from
};

// Draws one row: source and target are 24-bit rows (blue, green, red) of
// width pixels, depth the row's levels. Returns how many target pixels were
// filled as holes.
uint32_t WarpRow(const uint8_t* source, const uint16_t* depth, uint32_t width,
                 const ViewShift& shift, uint8_t* target, WarpScratch& scratch);

}  // namespace pelorin::depth
