// The TGA reader and its header check alone, so that the colour map, the
// run-length packets and both origins get the whole fuzzing time.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelorin::decode::LooksLikeTga(data, size);
    CImage image;
    const bool decoded = pelorin::decode::DecodeTga(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = pelorin::decode::ReadTgaSize(data, size, width, height);
    pelorin::fuzz::CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width,
                                   height);
    return 0;
}
