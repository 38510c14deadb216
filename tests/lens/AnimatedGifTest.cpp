// Animated GIF files: read back with giflib, every frame, its delay, the loop,
// colours within the palette's reach; a failed write leaves nothing.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <filesystem>
#include <fstream>

#include "AnimatedGif.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Frame i: left half one colour, right half another, moving with i.
std::vector<CImage> Frames(int count) {
    std::vector<CImage> frames;
    for (int i = 0; i < count; ++i) {
        CImage f(40, 30, 24, 0x000000);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                f.SetPixelFast(x, y, x < 20 ? 0xFF0000u - uint32_t(i * 0x200000) : 0x2080C0u + i);
        frames.push_back(f);
    }
    return frames;
}

TEST(AnimatedGif, WritesEveryFrameLoopingWithItsDelay) {
    const fs::path path = fs::path(testing::TempDir()) / "sweep.gif";
    const std::vector<CImage> frames = Frames(5);
    std::string error;
    ASSERT_TRUE(WriteAnimatedGif(path.string(), frames, 8, error)) << error;

    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 40);
    EXPECT_EQ(gif->SHeight, 30);
    ASSERT_EQ(gif->ImageCount, 5);
    // The loop block comes before the first frame, so giflib files it there.
    bool loops = false;
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e < first.ExtensionBlockCount; ++e) {
        const ExtensionBlock& b = first.ExtensionBlocks[e];
        loops = loops || (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                          std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0");
    }
    EXPECT_TRUE(loops);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 8);
        const SavedImage& image = gif->SavedImages[i];
        for (int x : {3, 35}) {
            const GifColorType c = gif->SColorMap->Colors[image.RasterBits[15 * 40 + x]];
            const uint32_t want = frames[i].GetPixelFast(x, 15);
            EXPECT_NEAR(c.Red, int(want >> 16), 8);
            EXPECT_NEAR(c.Green, int((want >> 8) & 0xFF), 8);
            EXPECT_NEAR(c.Blue, int(want & 0xFF), 8);
        }
    }
    DGifCloseFile(gif, &code);
}

TEST(AnimatedGif, RefusesUnfitFramesAndUnwritablePathsWritingNothing) {
    const fs::path dir = fs::path(testing::TempDir()) / "gif-refusals";
    fs::create_directories(dir);
    const fs::path kept = dir / "kept.gif";
    std::ofstream(kept) << "old";
    std::string error;
    std::vector<CImage> mixed = Frames(2);
    mixed.push_back(CImage(41, 30, 24));
    EXPECT_FALSE(WriteAnimatedGif(kept.string(), mixed, 5, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteAnimatedGif(kept.string(), {}, 5, error));
    EXPECT_FALSE(WriteAnimatedGif((dir / "none" / "x.gif").string(), Frames(2), 5, error));
    EXPECT_EQ(error, "Unable to create file");
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

}  // namespace
}  // namespace pelorin
