#pragma once
// Pictures and folders the project and engine tests build for themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "StdImage.h"

namespace pelorin::test {

// A pattern where every pixel differs from its neighbours, so any shift,
// crop or resampling mistake shows.
inline uint32_t PatternPixel(int x, int y) {
    const uint32_t r = static_cast<uint32_t>(x * 7 + y * 3) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(y * 5 + (x >> 3)) & 0xFF;
    const uint32_t b = static_cast<uint32_t>((x ^ y) * 11) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

inline CImage PatternPicture(int w, int h) {
    CImage img(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelFast(x, y, PatternPixel(x, y));
    return img;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
  public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("pelorin-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                  info->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// Writes picture as a BMP file and returns its path.
inline std::string WriteBmp(const TempFolder& dir, const std::string& name, const CImage& picture) {
    const std::string path = dir / name;
    EXPECT_TRUE(picture.Save(path)) << path;
    return path;
}

}  // namespace pelorin::test
