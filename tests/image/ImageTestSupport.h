#pragma once
// Helpers shared by the image-layer tests: pictures filled with reproducible
// noise, and a capture of the message channel.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "IplMessage.h"
#include "ParallelRows.h"
#include "StdImage.h"

namespace pelorin::test {

// A picture of the given geometry whose bytes (padding included) are noise.
inline CImage NoisePicture(uint32_t w, uint32_t h, uint16_t bits, uint32_t seed) {
    CImage img(w, h, bits, 0);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* r = img.Row(y);
        for (size_t k = 0; k < img.GetRowStride(); ++k)
            r[k] = uint8_t(rng());
    }
    return img;
}

// A picture of small flat patches of a few byte values (0, 1, 127, 128, 254,
// 255). Interpolating between equal neighbours lands on or next to a whole
// number, where truncation and rounding show any change in the order of the
// arithmetic; noise alone rarely does.
inline CImage PatchyPicture(uint32_t w, uint32_t h, uint16_t bits, uint32_t seed) {
    CImage img = NoisePicture(w, h, bits, seed);
    if (bits == 1)
        return img;
    static constexpr uint8_t kLevels[] = {0, 1, 127, 128, 254, 255};
    const size_t bpp = bits / 8;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* r = img.Row(y);
        for (uint32_t x = 0; x < w; ++x)
            for (size_t c = 0; c < bpp; ++c) {
                const uint32_t patch =
                    (x / 3) * 7919u + (y / 2) * 104729u + uint32_t(c) * 31u + seed;
                r[x * bpp + c] = kLevels[(patch * 2654435761u >> 16) % 6];
            }
    }
    return img;
}

// Collects the lines the message channel would print while alive.
class CapturedMessages {
  public:
    CapturedMessages() {
        Lines().clear();
        ipl::SetMessageHook([](int, const std::string& line) { Lines().push_back(line); });
    }
    ~CapturedMessages() { ipl::SetMessageHook(nullptr); }
    const std::vector<std::string>& lines() const { return Lines(); }

  private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Splits even tiny pictures into several row chunks while alive, so that the
// boundaries between threads are exercised.
class ManyChunks {
  public:
    ManyChunks() : saved_(GetParallelLimits()) { SetParallelLimits({4, 1}); }
    ~ManyChunks() { SetParallelLimits(saved_); }

  private:
    ParallelLimits saved_;
};

}  // namespace pelorin::test
