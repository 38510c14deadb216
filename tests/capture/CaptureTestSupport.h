#pragma once
// Shared set-up for the capture tests: a known driver table made of test
// pattern sources, and a scratch folder per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "DriverTable.h"
#include "VideoSources.h"

namespace pelorin::testing_support {

class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        driver_table::ResetForTesting();
        SetVideoSourcesForTesting(std::vector<VideoSourceInfo>{TestPatternSource()});
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("pelorin-capture-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        SetVideoSourcesForTesting(std::nullopt);
        driver_table::ResetForTesting();
        std::filesystem::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path m_dir;
};

}  // namespace pelorin::testing_support
