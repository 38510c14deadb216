// Animated GIF files: read back with giflib, every frame, its delay, the loop,
// colours within the palette's reach, smooth shades mixed from neighbouring
// palette colours; a failed write leaves nothing.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cmath>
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

TEST(AnimatedGif, SmoothShadesKeepTheirToneAndSolidColoursStaySolid) {
    // More shades than a palette holds (red across, green down), beside a
    // solid band; the same picture twice, as still parts of a sweep are.
    constexpr int kSize = 128, kBand = 32;
    CImage frame(kSize + kBand, kSize, 24, 0x000000);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize + kBand; ++x)
            frame.SetPixelFast(
                x, y, x < kSize ? (uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 96) : 0xE0F020u);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeAnimatedGif({frame, frame}, 8, bytes, error)) << error;
    const fs::path path = fs::path(testing::TempDir()) / "shades.gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    const int width = kSize + kBand;
    auto colour = [&](int i, int x, int y) {
        return gif->SColorMap->Colors[gif->SavedImages[i].RasterBits[y * width + x]];
    };
    // Seen from a little away (4 x 4 pixels together), the shades come near
    // the picture's: flat steps of the palette alone are off by about 11
    // levels (root mean square), mixed ones by about 7.
    double error2 = 0.0;
    int blocks = 0;
    for (int by = 0; by < kSize; by += 4) {
        for (int bx = 0; bx < kSize; bx += 4, ++blocks) {
            double red = 0.0, green = 0.0;
            for (int y = by; y < by + 4; ++y) {
                for (int x = bx; x < bx + 4; ++x) {
                    red += colour(0, x, y).Red - x * 2;
                    green += colour(0, x, y).Green - y * 2;
                }
            }
            error2 += (red * red + green * green) / 256.0;
        }
    }
    EXPECT_LT(std::sqrt(error2 / blocks), 8.5);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(gif->SavedImages[1].RasterBits[y * width + x],
                      gif->SavedImages[0].RasterBits[y * width + x]);
            if (x >= kSize) {
                const GifColorType c = colour(0, x, y);
                ASSERT_EQ(c.Red, 0xE0);
                ASSERT_EQ(c.Green, 0xF0);
                ASSERT_EQ(c.Blue, 0x20);
            }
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
