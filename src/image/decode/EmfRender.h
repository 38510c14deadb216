#pragma once
// Enhanced metafile rendering with an explicit pixel budget. DecodeEmf uses
// the default budget; the fuzz target passes a small one so that each run
// stays quick whatever size a header claims.
#include <cstddef>
#include <cstdint>

#include "StdImage.h"

namespace pelorin::decode {

// A metafile is drawn at one pixel per device unit, shrunk as a whole to stay
// within these: a side the drawing surface can hold, and a pixel count that
// keeps a short file claiming a huge page from taking gigabytes.
constexpr uint32_t kMaxEmfSide = 32767;
constexpr uint64_t kMaxEmfPixels = 64ull * 1024 * 1024;

bool RenderEmf(const uint8_t* data, size_t size, uint64_t maxPixels, CStdImage& image);

}  // namespace pelorin::decode
