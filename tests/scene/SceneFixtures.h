#pragma once
// Pictures, project listings and folders the scene tests build for themselves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StdImage.h"

namespace pelorin::test {

// A fresh folder under the system's temporary folder, removed at the end.
class SceneFolder {
  public:
    SceneFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("pelorin-scene-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                  "-" + info->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~SceneFolder() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

inline CImage SolidPicture(int w, int h, uint32_t rgb) {
    return CImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24, rgb);
}

// Writes picture as a BMP file and returns its path.
inline std::string WriteBmp(const SceneFolder& dir, const std::string& name,
                            const CImage& picture) {
    const std::string path = dir / name;
    EXPECT_TRUE(picture.Save(path)) << path;
    return path;
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A project file listing count pictures of one colour each (red rising),
// written beside it; returns the project's path.
inline std::string WriteSequence(const SceneFolder& dir, const std::string& name, int count) {
    std::string text = "Title: " + (dir / name) +
                       "\nsub 0 0 470 380\nmode 0\ndim 10 10\n"
                       "lens 60\nflip 1\n";
    for (int i = 0; i < count; ++i) {
        const std::string picture = name + "-frame" + std::to_string(i) + ".bmp";
        WriteBmp(dir, picture, SolidPicture(64, 48, static_cast<uint32_t>(i * 20) << 16));
        text += "name " + (dir / picture) + "\nposx 0 0 0 0 0\n";
    }
    WriteText(dir / name, text);
    return dir / name;
}

}  // namespace pelorin::test
