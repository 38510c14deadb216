// The TGA reader and its header check alone, so that the colour map, the
// run-length packets and both origins get the whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::decode::LooksLikeTga(data, size);
    CImage image;
    pelorin::decode::DecodeTga(data, size, image);
    return 0;
}
