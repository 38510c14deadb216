// The BMP reader alone, so that its header and run-length paths get the
// whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::fuzz::DecodeWithSizeCheck(pelorin::decode::DecodeBmp, pelorin::decode::ReadBmpSize,
                                       data, size);
    return 0;
}
