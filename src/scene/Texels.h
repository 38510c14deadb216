#pragma once
// The scene's pictures: 512 x 512 texels of four bytes (red, green, blue,
// alpha), stored row by row with row 0 at the bottom of the picture. Alpha 0 is
// transparent, 255 opaque. Layers, the ground, the selection mask and the
// pictures handed to the graphics card all have this one shape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelorin {

inline constexpr int kTexelSide = 512;
inline constexpr size_t kTexelBytes = size_t{kTexelSide} * kTexelSide * 4;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Rgba = std::array<uint8_t, 4>;

class TexelPicture {
  public:
    // Every texel (0, 0, 0, 0).
    TexelPicture();

    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    static constexpr size_t Size() { return kTexelBytes; }

    // The four bytes of texel (row, column); no bounds check.
    uint8_t* At(int row, int column) { return m_bytes.data() + Offset(row, column); }
    const uint8_t* At(int row, int column) const { return m_bytes.data() + Offset(row, column); }
    Rgba Get(int row, int column) const {
        const uint8_t* t = At(row, column);
        return {t[0], t[1], t[2], t[3]};
    }
    void Set(int row, int column, const Rgba& value) {
        uint8_t* t = At(row, column);
        t[0] = value[0], t[1] = value[1], t[2] = value[2], t[3] = value[3];
    }
    static bool Inside(int row, int column) {
        return row >= 0 && row < kTexelSide && column >= 0 && column < kTexelSide;
    }

    void Fill(const Rgba& value);

    friend bool operator==(const TexelPicture& a, const TexelPicture& b) {
        return a.m_bytes == b.m_bytes;
    }

  private:
    static size_t Offset(int row, int column) {
        return 4 * (static_cast<size_t>(row) * kTexelSide + static_cast<size_t>(column));
    }
    std::vector<uint8_t> m_bytes;
};

}  // namespace pelorin
