// Placeholder: resampling is being written.
#include "CoordinateTransform.h"
bool CCoordinateTransform::ScaleFixed(const CStdImage&, CStdImage&, double, double, int, int,
                                      double, double, uint32_t) { return false; }
bool CCoordinateTransform::ScaleAndRotateFixed(const CStdImage&, CStdImage&, double, double,
                                               int, int, double, double, double, uint32_t) {
    return false;
}
