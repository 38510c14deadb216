#pragma once
// Plain per-pixel resampling, straight from the definitions: every destination
// pixel computes its source position and its bilinear value on its own. The
// optimised CCoordinateTransform operations must give the same bytes; tests
// and benchmarks compare against these. Same results as those operations,
// without messages.
#include <cstdint>

#include "StdImage.h"

namespace pelorin::reference {

bool ScaleFixed(const CStdImage& source, CStdImage& dest, double cx, double cy, int newWidth,
                int newHeight, double scaleX, double scaleY, uint32_t background);
bool ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, double cx, double cy,
                         int newWidth, int newHeight, double scaleX, double scaleY, double angle,
                         uint32_t background);

}  // namespace pelorin::reference
