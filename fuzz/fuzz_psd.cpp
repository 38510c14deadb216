// The PSD reader alone: section lengths, image resources, row byte counts and
// PackBits rows.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::fuzz::DecodeWithSizeCheck(pelorin::decode::DecodePsd, pelorin::decode::ReadPsdSize,
                                       data, size);
    return 0;
}
