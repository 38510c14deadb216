// The PSD reader alone: section lengths, image resources, row byte counts and
// PackBits rows.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    const bool decoded = pelorin::decode::DecodePsd(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = pelorin::decode::ReadPsdSize(data, size, width, height);
    pelorin::fuzz::CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width,
                                   height);
    return 0;
}
