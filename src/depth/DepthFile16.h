#pragma once
// Depth maps stored with 16 bits per sample: grey PNG files of bit depth 16
// (colour ones by their luma) and binary PGM files whose maximum is above 255.
// The picture loader reduces both to 8 bits; a depth map keeps its levels.
#include <cstddef>
#include <cstdint>

#include "DepthMap.h"

namespace pelorin::depth {

enum class SixteenBitRead {
    Read,           // map holds the file's levels scaled to 0 .. 65535
    NotSixteenBit,  // another format or depth: the picture loader reads it
    Refused,        // a 16-bit file that is damaged or too large (map unchanged)
};

SixteenBitRead ReadSixteenBitDepth(const uint8_t* data, size_t size, DepthMap& map);

}  // namespace pelorin::depth
