#pragma once
// Defaults made from the print: how much parallax the lens can show, and the
// depth that stays in the plane of the print.
#include <cstdint>

#include "DepthMap.h"

namespace pelorin::depth {

// The parallax (pixels between the first and the last view, at the nearest
// depth) that a lens of lpi lenses per inch shows without ghosting when the
// photograph's width is printed printWidthCm wide: about one lens width from
// one view to the next, so (views - 1) lens widths in all, capped at a
// thirtieth of the picture's width (beyond it the eyes no longer fuse the
// near parts). Without a usable lens or print size, the cap.
double DefaultParallax(uint32_t photoWidth, int views, float lpi, float printWidthCm);

// The depth (0 .. 255) at the picture's centre: the median of a small square
// there (a twentieth of the shorter side), so one stray pixel does not decide.
double CentreKeyDepth(const DepthMap& field);

}  // namespace pelorin::depth
