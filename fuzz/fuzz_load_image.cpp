// Every picture format through the same entry point LoadImageFile uses.
#include <cstddef>
#include <cstdint>

#include "ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    LoadImageMemory(data, size, image);
    return 0;
}
