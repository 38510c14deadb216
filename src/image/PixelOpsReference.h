#pragma once
// Plain per-pixel versions of the container's pixel operations, written
// straight from their definitions through GetPixelFast/SetPixelFast. They are
// the yardstick the optimised members are tested and benchmarked against;
// they have the members' results but send no messages.
#include <cstdint>

#include "StdImage.h"

namespace pelorin::reference {

bool CopyMixe(CStdImage& img, const CStdImage& other, float factor);
bool CopyDisplace(CStdImage& img, int dx, int dy);
bool CopyDisplaceCyclic(CStdImage& img, int dx, int dy);
bool CopyRedChannel(CStdImage& img, const CStdImage& other);
bool ApplyBias(CStdImage& img, int16_t delta);
bool ScaleIntensity(CStdImage& img, float factor);

}  // namespace pelorin::reference
