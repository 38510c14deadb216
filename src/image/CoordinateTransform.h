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
    static bool ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, double cx,
                                    double cy, int newWidth, int newHeight, double scaleX,
                                    double scaleY, double angle, uint32_t background);
};
