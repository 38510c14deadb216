// The depth map reader: 16-bit PNG (through libpng) and 16-bit PGM headers
// and samples, and every other picture through the loader at 8 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DepthMap.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::fuzz::SilenceMessages();
    pelorin::depth::DepthMap map;
    if (pelorin::depth::LoadDepthMapMemory(data, size, map)) {
        // A map that reads holds one level per pixel.
        if (map.levels.size() != size_t{map.width} * map.height || map.levels.empty())
            std::abort();
    }
    return 0;
}
