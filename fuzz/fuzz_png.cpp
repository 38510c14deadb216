// The PNG reader alone (libpng from memory with our limits, transforms to the
// container's layouts), with its size reader held to the decoder.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::fuzz::DecodeWithSizeCheck(pelorin::decode::DecodePng, pelorin::decode::ReadPngSize,
                                       data, size);
    return 0;
}
