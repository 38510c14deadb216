#pragma once
// The depth map brought to the photograph: scaled to its size, turned round
// when near is dark, and its edges optionally smoothed.
#include <cstdint>
#include <string>

#include "DepthMap.h"

namespace pelorin::depth {

// Proportions may differ by this share at most (a depth tool that rounds its
// sizes to multiples of 8 or 32 stays well within it).
inline constexpr double kProportionTolerance = 0.01;

// True when a depthWidth x depthHeight map covers a photoWidth x photoHeight
// picture with the same proportions, within kProportionTolerance.
bool SameProportions(uint32_t photoWidth, uint32_t photoHeight, uint32_t depthWidth,
                     uint32_t depthHeight);

struct FieldOptions {
    bool invert = false;   // the map has near dark: turn it round
    int smoothRadius = 0;  // photo pixels; 0: the edges stay as they are
};

// The map at width x height: bilinear between pixel centres (edges clamped).
// map must not be empty.
DepthMap ScaleDepth(const DepthMap& map, uint32_t width, uint32_t height);

// The map made ready for a width x height photograph: scaled (a map of that
// size is taken over as it is, without a copy), inverted and smoothed as
// asked. map must not be empty.
DepthMap FitDepthToPhoto(DepthMap map, uint32_t width, uint32_t height,
                         const FieldOptions& options);

// A box blur of radius pixels across and down, edges clamped: a depth edge
// becomes a ramp 2 * radius + 1 pixels wide, so the views stretch the picture
// across it instead of opening a hole, while flat and evenly slanted surfaces
// keep their depth.
void SmoothDepth(DepthMap& map, int radius);

}  // namespace pelorin::depth
