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
