#include "FrameReadback.h"

#include <cstring>
#include <vector>

#include "GlHeaders.h"

namespace pelorin {

bool ReadFrame(int width, int height, CStdImage& picture) {
    if (width <= 0 || height <= 0 ||
        !picture.AllocUninitialised(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    24)) {
        picture.Empty();
        return false;
    }
    // GL rows run bottom-up and, with a pack alignment of 4, have exactly the
    // container's padded stride: one read, then the rows in reverse order.
    const size_t stride = picture.GetRowStride();
    std::vector<uint8_t> block(stride * static_cast<size_t>(height));
    // Every pixel-store and pixel-transfer value at its default for this read
    // only: the picture is the frame as it is, whatever state is around.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, block.data());
    glPopAttrib();
    glPopClientAttrib();
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.Row(static_cast<uint32_t>(y)),
                    block.data() + stride * static_cast<size_t>(height - 1 - y), stride);
    return true;
}

}  // namespace pelorin
