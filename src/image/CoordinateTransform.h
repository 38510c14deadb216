#pragma once
// Resampling of a container about a centre: scaling, and scaling with rotation.
// Bilinear interpolation; the source reads as the background value one pixel
// beyond its edges.
#include <cstdint>

#include "StdImage.h"

class CCoordinateTransform {
  public:
    // dest pixel (i, j) samples the source at ((i - newWidth/2) / scaleX + cx,
    // (j - newHeight/2) / scaleY + cy). 8 and 24 bits. source and dest may be
    // the same container. False (dest unchanged) for an empty source or another depth.
    static bool ScaleFixed(const CStdImage& source, CStdImage& dest, double cx, double cy,
                           int newWidth, int newHeight, double scaleX, double scaleY,
                           uint32_t background);
    // As ScaleFixed with a rotation by angle (radians) about the centre. 1, 8 and 24 bits.
    static bool ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, double cx, double cy,
                                    int newWidth, int newHeight, double scaleX, double scaleY,
                                    double angle, uint32_t background);
};

namespace pelorin {

// A window of a resampling's result: the pixels [x0, x0 + width) x
// [y0, y0 + height) of a fullWidth x fullHeight result.
struct ResampleWindow {
    int fullWidth = 0, fullHeight = 0;
    int x0 = 0, y0 = 0;
    int width = 0, height = 0;
};

// The window of what CCoordinateTransform::ScaleFixed / ScaleAndRotateFixed give
// with newWidth x newHeight = fullWidth x fullHeight, computed alone: the same
// bytes, without the work and memory for the rest of the result. For callers
// that crop right after resampling. False (dest unchanged, no message) for an
// empty source, an unsupported depth or a window not inside the result.
bool ScaleWindow(const CStdImage& source, CStdImage& dest, double cx, double cy,
                 const ResampleWindow& window, double scaleX, double scaleY, uint32_t background);
bool ScaleAndRotateWindow(const CStdImage& source, CStdImage& dest, double cx, double cy,
                          const ResampleWindow& window, double scaleX, double scaleY, double angle,
                          uint32_t background);

}  // namespace pelorin
