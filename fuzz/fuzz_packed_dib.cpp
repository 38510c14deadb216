// The packed-DIB conversion webcam frames go through: header fields, colour
// table and row strides checked against the buffer's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ByteOrder.h"
#include "ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image(1, 1, 8, 7);
    if (!CPaintlibConvert::ConvertBMIHToCStdImage(data, size, image)) {
        // A refused buffer leaves the picture as it was.
        if (image.GetWidth() != 1 || image.GetHeight() != 1 || image.GetPixelFast(0, 0) != 7)
            std::abort();
        return 0;
    }
    // A converted one has the header's size (a negative height: top-down).
    const int64_t width = static_cast<int32_t>(pelorin::Le32(data + 4));
    const int64_t height = static_cast<int32_t>(pelorin::Le32(data + 8));
    if (image.GetWidth() != width || image.GetHeight() != (height < 0 ? -height : height))
        std::abort();
    return 0;
}
