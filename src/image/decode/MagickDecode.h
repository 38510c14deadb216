#pragma once
// GraphicsMagick decoding with an explicit pixel budget for metafiles.
// DecodeWithMagick uses the default budget; the fuzz target passes a small one
// so that each run stays quick whatever page size a header claims.
#include <cstddef>
#include <cstdint>

#include "StdImage.h"

namespace pelorin::decode {

// Windows metafiles are drawn at 72 dots per inch, at a lower density when the
// page would exceed this many pixels (the same budget as enhanced metafiles).
constexpr uint64_t kMaxMetafilePixels = 64ull * 1024 * 1024;

bool DecodeWithMagickWithin(const uint8_t* data, size_t size, const char* magick,
                            uint64_t maxMetafilePixels, CStdImage& image);

}  // namespace pelorin::decode
