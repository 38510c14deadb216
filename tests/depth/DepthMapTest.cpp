// Reading depth maps (8 and 16 bits, grey or colour), fitting them to the
// photograph (another size, inverted, smoothed), and the print's defaults.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "DepthDefaults.h"
#include "DepthField.h"
#include "DepthFiles.h"
#include "DepthMap.h"
#include "StdImage.h"

namespace pelorin::depth::test {
namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) {
    return (fs::path(testing::TempDir()) / name).string();
}

DepthMap Ramp16(uint32_t width, uint32_t height) {
    DepthMap map;
    map.width = width;
    map.height = height;
    map.sourceBits = 16;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            map.levels.push_back(static_cast<uint16_t>(x * 1009 + y * 77 + 3));
    return map;
}

TEST(DepthMapFile, SixteenBitPngKeepsEveryLevelWithOrWithoutAlpha) {
    const DepthMap ramp = Ramp16(40, 9);
    for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA}) {
        const std::string path = TempPath("ramp" + std::to_string(type) + ".png");
        ASSERT_TRUE(WritePng16(path, ramp, type));
        DepthMap read;
        ASSERT_TRUE(LoadDepthMap(path, read));
        EXPECT_EQ(read.sourceBits, 16);
        EXPECT_EQ(read.width, 40u);
        EXPECT_EQ(read.levels, ramp.levels);
    }
}

TEST(DepthMapFile, SixteenBitPgmIsScaledFromItsMaximum) {
    // 10-bit samples (maximum 1023): 1023 is the nearest level, 0 the farthest.
    const std::vector<uint16_t> samples = {0, 1, 512, 1023, 1023, 0};
    const std::string path = TempPath("tenbit.pgm");
    ASSERT_TRUE(WritePgm16(path, samples, 3, 2, 1023));
    DepthMap read;
    ASSERT_TRUE(LoadDepthMap(path, read));
    EXPECT_EQ(read.sourceBits, 16);
    const std::vector<uint16_t> expected = {0, 64, 32800, 65535, 65535, 0};
    EXPECT_EQ(read.levels, expected);
}

TEST(DepthMapFile, EightBitGreyAndGreyStoredAsColourGiveTheSameLevels) {
    CImage grey(7, 3, 8), colour(7, 3, 24);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 7; ++x) {
            const uint32_t v = x * 40 + y;
            grey.SetPixelFast(x, y, v);
            colour.SetPixelFast(x, y, v << 16 | v << 8 | v);
        }
    ASSERT_TRUE(grey.Save(TempPath("grey.bmp")));
    ASSERT_TRUE(colour.Save(TempPath("colour.bmp")));
    DepthMap a, b;
    ASSERT_TRUE(LoadDepthMap(TempPath("grey.bmp"), a));
    ASSERT_TRUE(LoadDepthMap(TempPath("colour.bmp"), b));
    EXPECT_EQ(a.sourceBits, 8);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.levels[2], (80 + 0) * kLevelsPerGrey);
    EXPECT_EQ(a.levels[7 + 6], (240 + 1) * kLevelsPerGrey);
}

TEST(DepthMapFile, DamagedOrMissingFilesAreRefusedLeavingTheMapAlone) {
    const DepthMap ramp = Ramp16(30, 20);
    ASSERT_TRUE(WritePng16(TempPath("whole.png"), ramp));
    std::ifstream in(TempPath("whole.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(TempPath("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(TempPath("cut.pgm"), std::ios::binary) << "P5\n30 20\n65535\n"
                                                         << "\x01\x02";
    std::ofstream(TempPath("noise.png"), std::ios::binary) << "this is not a picture at all";

    DepthMap map = Ramp16(2, 2);
    const DepthMap before = map;
    for (const char* name : {"cut.png", "cut.pgm", "noise.png", "missing.png"}) {
        EXPECT_FALSE(LoadDepthMap(TempPath(name), map)) << name;
        EXPECT_EQ(map.levels, before.levels) << name;
    }
}

// A zTXt chunk whose text inflates to 256 MiB: the readers let libpng inflate
// no more than their chunk bound and drop it, so the map reads without the
// process growing by anything near that. 16-bit files go through the
// depth-map reader, 8-bit ones through the picture decoder.
TEST(DepthMapFile, ACompressedTextBombIsReadWithinTheChunkBound) {
    const PngChunk bomb = CompressedTextBomb(size_t{256} << 20);
    DepthMap ramp = Ramp16(6, 5);
    for (uint16_t& level : ramp.levels)
        level = static_cast<uint16_t>(level / kLevelsPerGrey * kLevelsPerGrey);
    for (int bits : {16, 8}) {
        const std::string path = TempPath("bomb" + std::to_string(bits) + ".png");
        ASSERT_TRUE(WriteGreyPng(path, ramp, bits, PNG_COLOR_TYPE_GRAY, {bomb}));
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        DepthMap read;
        ASSERT_TRUE(LoadDepthMap(path, read)) << bits;
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(read.sourceBits, bits);
        EXPECT_EQ(read.levels, ramp.levels) << bits;
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << bits << " bits: KiB more";
    }
}

TEST(DepthField, AnotherSizeIsScaledBetweenPixelCentres) {
    // A 4 x 2 map doubled: each level covers 2 x 2 pixels, with the steps
    // between them halfway.
    DepthMap map;
    map.width = 4;
    map.height = 2;
    map.levels = {0, 0, 40000, 40000, 0, 0, 40000, 40000};
    const DepthMap fitted = FitDepthToPhoto(map, 8, 4, {});
    ASSERT_EQ(fitted.levels.size(), 32u);
    const uint16_t* row = fitted.Row(1);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[3], 10000);  // a quarter of the way from 0 to 40000
    EXPECT_EQ(row[4], 30000);
    EXPECT_EQ(row[7], 40000);
}

TEST(DepthField, InvertTurnsNearAndFarRound) {
    DepthMap map;
    map.width = 3;
    map.height = 1;
    map.levels = {0, 1000, 65535};
    FieldOptions options;
    options.invert = true;
    const DepthMap fitted = FitDepthToPhoto(map, 3, 1, options);
    EXPECT_EQ(fitted.levels, (std::vector<uint16_t>{65535, 64535, 0}));
}

TEST(DepthField, SmoothingMakesAnEdgeARampAndKeepsFlatAndEvenSlopes) {
    DepthMap edge, slope;
    edge.width = slope.width = 40;
    edge.height = slope.height = 5;
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            edge.levels.push_back(x < 20 ? 1000 : 31000);
            slope.levels.push_back(static_cast<uint16_t>(1000 + 500 * x));
        }
    const DepthMap slopeBefore = slope;
    SmoothDepth(edge, 3);
    SmoothDepth(slope, 3);
    for (uint32_t y = 0; y < 5; ++y) {
        const uint16_t* row = edge.Row(y);
        EXPECT_EQ(row[10], 1000);
        EXPECT_EQ(row[30], 31000);
        for (uint32_t x = 16; x < 23; ++x)
            EXPECT_LT(row[x], row[x + 1]) << x;  // a ramp across 7 pixels
        // Away from the clamped ends an even slope keeps its levels.
        for (uint32_t x = 3; x < 37; ++x)
            EXPECT_EQ(slope.Row(y)[x], slopeBefore.Row(y)[x]) << x;
    }
}

TEST(DepthField, ProportionsWithinOnePercent) {
    struct Case {
        uint32_t pw, ph, dw, dh;
        bool same;
    };
    for (const Case& c : {Case{4000, 3000, 640, 480, true}, Case{4000, 3000, 642, 480, true},
                          Case{4000, 3000, 650, 480, false}, Case{4000, 3000, 640, 470, false},
                          Case{4000, 3000, 0, 480, false}, Case{1282, 1110, 1282, 1110, true}})
        EXPECT_EQ(SameProportions(c.pw, c.ph, c.dw, c.dh), c.same)
            << c.pw << "x" << c.ph << " " << c.dw << "x" << c.dh;
}

TEST(DepthDefaults, ParallaxIsALensWidthPerViewCappedAtAThirtiethOfTheWidth) {
    // 62.4 lpi: a lens is 0.0407 cm; 4000 pixels over 14 cm: 285.7 per cm,
    // 11.63 pixels a lens, 7 steps between 8 views.
    EXPECT_NEAR(DefaultParallax(4000, 8, 62.4f, 14.0f), 7 * 2.54 / 62.4 * 4000 / 14.0, 1e-3);
    // A coarse lens on a small print would want more than the eyes fuse.
    EXPECT_DOUBLE_EQ(DefaultParallax(3000, 20, 20.0f, 5.0f), 100.0);
    EXPECT_DOUBLE_EQ(DefaultParallax(3000, 8, 0.0f, 14.0f), 100.0);
}

TEST(DepthDefaults, KeyIsTheMedianDepthAtTheCentre) {
    DepthMap field;
    field.width = 100;
    field.height = 60;
    field.levels.assign(6000, 10 * kLevelsPerGrey);
    // The centre square (3 x 3) at 200, one stray pixel in it at 0.
    for (uint32_t y = 28; y < 31; ++y)
        for (uint32_t x = 48; x < 51; ++x)
            field.Row(y)[x] = 200 * kLevelsPerGrey;
    field.Row(29)[49] = 0;
    EXPECT_DOUBLE_EQ(CentreKeyDepth(field), 200.0);
}

}  // namespace
}  // namespace pelorin::depth::test
