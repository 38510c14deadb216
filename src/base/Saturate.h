#pragma once
// Sums and products of values read from files can be anything; brought into a
// narrower type they are held at its ends, never wrapped into another number.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace pelorin {

inline int32_t SaturatedInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace pelorin
