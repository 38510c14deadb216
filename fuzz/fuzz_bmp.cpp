// The BMP reader alone, so that its header and run-length paths get the
// whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    pelorin::decode::DecodeBmp(data, size, image);
    return 0;
}
