#pragma once
// Small pieces shared by the readers of this folder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "StdImage.h"

namespace pelorin::decode {

// True when a width x height picture fits the container's memory budget,
// checked before any library or reader allocates for it.
inline bool WithinContainerLimits(uint64_t width, uint64_t height, uint16_t bits = 24) {
    return CStdImage::FitsMemoryBudget(width, height, bits);
}

// The highest palette index a 1- or 8-bit picture uses (0 for 24 bits).
uint32_t HighestIndex(const CStdImage& image);

// Extends the palette with black entries so that every index the picture uses
// has a colour: damaged files point past their colour map, and the missing
// entries then show as black rather than as whatever follows the palette.
void CoverUsedIndices(CStdImage& image);

// A grey ramp of 256 entries.
std::vector<uint32_t> GreyRamp();

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

}  // namespace pelorin::decode
