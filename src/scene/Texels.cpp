#include "Texels.h"

namespace pelorin {

TexelPicture::TexelPicture() : m_bytes(kTexelBytes, 0) {}

void TexelPicture::Fill(const Rgba& value) {
    for (size_t i = 0; i < m_bytes.size(); i += 4) {
        m_bytes[i] = value[0];
        m_bytes[i + 1] = value[1];
        m_bytes[i + 2] = value[2];
        m_bytes[i + 3] = value[3];
    }
}

}  // namespace pelorin
