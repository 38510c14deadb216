/*
 * Fills a picture by copying the same four-byte value into each texel in turn.
 */
#include "Texels.h"

#include <cstring>

namespace pelorin {

TexelPicture::TexelPicture() : m_bytes(kTexelBytes, 0) {}

void TexelPicture::Fill(const Rgba& value) {
    uint8_t* t = m_bytes.data();
    for (size_t i = 0; i < kTexelBytes; i += 4)
        std::memcpy(t + i, value.data(), 4);
}

}  // namespace pelorin
