// The TGA reader and its header check alone, so that the colour map, the
// run-length packets and both origins get the whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::decode::LooksLikeTga(data, size);
    pelorin::fuzz::DecodeWithSizeCheck(pelorin::decode::DecodeTga, pelorin::decode::ReadTgaSize,
                                       data, size);
    return 0;
}
