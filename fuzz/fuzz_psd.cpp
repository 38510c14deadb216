// The PSD reader alone: section lengths, image resources, row byte counts and
// PackBits rows.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    pelorin::decode::DecodePsd(data, size, image);
    return 0;
}
