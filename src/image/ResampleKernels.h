#pragma once
// The row kernels behind CCoordinateTransform. They fill an allocated
// destination (the source's depth, newWidth x newHeight) and give exactly the
// bytes of the per-pixel definitions in ResampleReference: source positions
// are computed per pixel by the same expressions (tabulated, never
// accumulated), and the bilinear sums keep their order of operations.
#include <cstdint>

#include "StdImage.h"

namespace pelorin::resample {

struct Request {
    double cx = 0, cy = 0;
    double scaleX = 1, scaleY = 1;
    double angle = 0;
    uint32_t background = 0;
    // The destination may be a window of a larger result: its pixel (i, j) is
    // the result's pixel (i + originX, j + originY), and positions are measured
    // from the result's centre (halfWidth, halfHeight) = (its width div 2, its
    // height div 2). -1 stands for the destination's own centre.
    int originX = 0, originY = 0;
    int halfWidth = -1, halfHeight = -1;
};

// Which source positions are interpolated (the rest is background):
// kTruncated: trunc(xs) in 0..width-1 (scaling); kReal: 0 <= xs <= width-1 (rotation).
enum class Bounds { kTruncated, kReal };

// Scaling without rotation, 8 or 24 bits. The source position of a column
// does not depend on the row, so the horizontal half of the bilinear sum is
// computed once per source row and shared by the destination rows using it.
void ScaleSeparable(const CStdImage& source, CStdImage& dest, const Request& r, Bounds bounds);

// Scaling with rotation, 1, 8 or 24 bits.
void ScaleRotate(const CStdImage& source, CStdImage& dest, const Request& r);

// True when the rotation by angle leaves every source position equal to the
// unrotated one (cos 1, sin 0), so ScaleSeparable with kReal gives the same bytes.
bool RotationIsIdentity(double angle);

}  // namespace pelorin::resample
