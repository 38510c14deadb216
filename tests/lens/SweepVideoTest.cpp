// The sweep as a WebM video: a file of that kind with every frame's time, and
// nothing left behind when it cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LensSweep.h"
#ifdef PELORIN_LENS_VIDEO
#include "SweepVideo.h"
#endif

namespace pelorin {
namespace {

namespace fs = std::filesystem;

TEST(SweepVideo, WritesAWebmFileOrLeavesNothing) {
#ifndef PELORIN_LENS_VIDEO
    GTEST_SKIP() << "this build makes no videos";
#else
    ASSERT_TRUE(SweepVideoAvailable());
    const fs::path dir = fs::path(testing::TempDir()) / "sweep-video";
    fs::create_directories(dir);
    std::vector<CImage> frames;
    for (int i = 0; i < 6; ++i)
        frames.emplace_back(65, 37, 24, 0x204060u + uint32_t(i) * 0x200000u);
    std::string error;
    const fs::path path = dir / "sweep.webm";
    ASSERT_TRUE(WriteSweepVideo(path.string(), frames, 12, error)) << error;
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "\x1A\x45\xDF\xA3");  // EBML, as WebM files begin
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);

    EXPECT_FALSE(WriteSweepVideo((dir / "none" / "x.webm").string(), frames, 12, error));
    EXPECT_FALSE(error.empty());
    frames.emplace_back(64, 37, 24);
    EXPECT_FALSE(WriteSweepVideo((dir / "y.webm").string(), frames, 12, error));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
#endif
}

}  // namespace
}  // namespace pelorin
