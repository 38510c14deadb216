// The BMP reader alone, so that its header and run-length paths get the
// whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    const bool decoded = pelorin::decode::DecodeBmp(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = pelorin::decode::ReadBmpSize(data, size, width, height);
    pelorin::fuzz::CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width,
                                   height);
    return 0;
}
