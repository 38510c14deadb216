#pragma once
// One picture as the capture pipeline delivers it: 24-bit BGR, rows top-down.
#include <cstddef>
#include <cstdint>

namespace pelorin {

struct VideoFrame {
    const uint8_t* data = nullptr;
    size_t size = 0;  // bytes at data
    int width = 0;
    int height = 0;
    size_t stride = 0;  // bytes from one row to the next
};

}  // namespace pelorin
