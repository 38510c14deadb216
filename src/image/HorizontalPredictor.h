#pragma once
// The horizontal predictor of TIFF (predictor 2) and PNG's "Sub" filter for
// 8-bit RGB rows: each byte less the same byte of the pixel to its left, the
// first pixel as it is. Flat and smoothly changing areas become runs of small
// values, which Deflate packs far better than the pixels themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pelorin {

// One row of rowBytes bytes from src into dst (separate buffers: the loop
// then runs on many bytes at once).
inline void PredictFromLeft(const uint8_t* __restrict src, uint8_t* __restrict dst,
                            size_t rowBytes) {
    const size_t first = std::min<size_t>(3, rowBytes);
    for (size_t i = 0; i < first; ++i)
        dst[i] = src[i];
    for (size_t i = 3; i < rowBytes; ++i)
        dst[i] = static_cast<uint8_t>(src[i] - src[i - 3]);
}

}  // namespace pelorin
