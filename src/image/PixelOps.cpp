// Placeholder: the pixel operations are being written.
#include "StdImage.h"
bool CStdImage::CopyMixe(const CStdImage&, float) { return false; }
bool CStdImage::CopyDisplace(int, int) { return false; }
bool CStdImage::CopyDisplaceCyclic(int, int) { return false; }
bool CStdImage::CopyRedChannel(const CStdImage&) { return false; }
bool CStdImage::ApplyBias(int16_t) { return false; }
bool CStdImage::ScaleIntensity(float) { return false; }
