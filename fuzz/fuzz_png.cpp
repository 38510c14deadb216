// The PNG reader alone (libpng from memory with our limits, transforms to the
// container's layouts), with its size reader held to the decoder.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    const bool decoded = pelorin::decode::DecodePng(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = pelorin::decode::ReadPngSize(data, size, width, height);
    pelorin::fuzz::CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width,
                                   height);
    return 0;
}
