// Every picture format through the same entry point LoadImageFile uses, and
// the size reader that replaces a decoding where only the size is needed.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    const bool decoded = LoadImageMemory(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = ReadImageMemorySize(data, size, width, height);
    pelorin::fuzz::CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width,
                                   height);
    return 0;
}
