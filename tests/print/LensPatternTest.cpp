// The test page's numbers: pitches and labels around the lpi, and the pattern
// of one line made to whole lenses.
#include <gtest/gtest.h>

#include <cmath>

#include "LensPattern.h"
#include "LensTestPage.h"

namespace {

using pelorin::LensTestLabel;
using pelorin::LensTestParameters;
using pelorin::LensTestPitch;

// Each of the p.lines lines, counted from 1, gets its pitch around lpi, formatted as a two-decimal
// label.
std::vector<std::string> Labels(float lpi, const LensTestParameters& p) {
    std::vector<std::string> labels;
    for (int i = 1; i <= p.lines; ++i)
        labels.push_back(LensTestLabel(LensTestPitch(lpi, p, i)));
    return labels;
}

// Ten lines step by 0.05 from 0.25 below the lpi, so 62.40 is the sixth label.
TEST(LensTestPitches, DefaultsSpreadTenLinesFrom62_15) {
    EXPECT_EQ(Labels(62.4f, LensTestParameters{}),
              (std::vector<std::string>{"62.15", "62.20", "62.25", "62.30", "62.35", "62.40",
                                        "62.45", "62.50", "62.55", "62.60"}));
}

// With eleven lines the middle one, index 5, is the lpi itself, and a single line gives the lpi
// alone.
TEST(LensTestPitches, OddLineCountIsCentredAndOneLineIsTheLpi) {
    LensTestParameters p;
    p.lines = 11;
    const auto eleven = Labels(62.4f, p);
    EXPECT_EQ(eleven.front(), "62.15");
    EXPECT_EQ(eleven[5], "62.40");
    EXPECT_EQ(eleven.back(), "62.65");
    p.lines = 1;
    EXPECT_EQ(Labels(75.0f, p), std::vector<std::string>{"75.00"});
}

// 62.15 lines per inch over 2.54 cm gives 24.4685 lenses per cm. A 10 cm line holds 244 whole
// lenses, and the width is written back as 9.972 cm. With 6 images each lens takes 6 columns, so
// the pattern is 244 * 6 = 1464 wide, in alternating black and white columns.
TEST(MakeLensPattern, ThreeDPatternOfTheDefaultsExample) {
    float lineWidth = 10.0f;
    CStdImage pattern;
    ASSERT_TRUE(pelorin::MakeLensPattern(lineWidth, 62.15f, false, 6, pattern));
    EXPECT_NEAR(pelorin::LensesPerCm(62.15f), 24.4685, 1e-4);
    // 244 whole lenses: the line becomes 244 / 24.4685 = 9.972 cm.
    EXPECT_NEAR(lineWidth, 9.972, 0.0005);
    EXPECT_FLOAT_EQ(lineWidth, float(244 / double(pelorin::LensesPerCm(62.15f))));
    ASSERT_EQ(pattern.GetWidth(), 1464u);
    ASSERT_EQ(pattern.GetHeight(), 4u);
    ASSERT_EQ(pattern.GetBits(), 8);
    EXPECT_EQ(pattern.GetPalette()[255], 0xFFFFFFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 1464; ++x)
            ASSERT_EQ(pattern.GetPixelFast(x, y), (x & 1) ? 255u : 0u) << x << "," << y;
}

// Flipped, the stripes run across rows, two per lens: 244 * 2 = 488 rows, whatever the image
// count.
TEST(MakeLensPattern, FlipPatternAlternatesRowsTwoPerLens) {
    float lineWidth = 10.0f;
    CStdImage pattern;
    ASSERT_TRUE(pelorin::MakeLensPattern(lineWidth, 62.15f, true, 6, pattern));
    ASSERT_EQ(pattern.GetWidth(), 4u);
    ASSERT_EQ(pattern.GetHeight(), 488u);  // independent of the image count
    for (int y = 0; y < 488; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(pattern.GetPixelFast(x, y), (y & 1) ? 255u : 0u);
}

// 62.4 / 2.54 * 3 = 73.7 gives 73 whole lenses and 219 columns. The width stays odd, and its last
// column, 218, is black.
TEST(MakeLensPattern, OddImageCountKeepsItsOddWidth) {
    float lineWidth = 3.0f;
    CStdImage pattern;
    ASSERT_TRUE(pelorin::MakeLensPattern(lineWidth, 62.4f, false, 3, pattern));
    const int lenses = int(double(pelorin::LensesPerCm(62.4f)) * 3.0);  // 73
    EXPECT_EQ(pattern.GetWidth(), uint32_t(3 * lenses));
    EXPECT_EQ(pattern.GetWidth() % 2, 1u);
    EXPECT_EQ(pattern.GetPixelFast(int(pattern.GetWidth()) - 1, 0), 0u);
}

// Each failure must leave lineWidth as given, and it empties a pattern that held a 3 x 3 picture
// before.
TEST(MakeLensPattern, ImpossiblePatternsFailAndKeepTheWidth) {
    struct Case {
        float lineWidth, pitch;
        bool flip;
        int images;
    };
    // No whole lens; past the memory budget; a pitch that is not a number.
    for (const Case& c : {Case{0.01f, 62.4f, false, 6}, Case{1e7f, 200.0f, false, 400},
                          Case{10.0f, std::nanf(""), true, 6}}) {
        float lineWidth = c.lineWidth;
        CStdImage pattern(3, 3, 8);
        EXPECT_FALSE(pelorin::MakeLensPattern(lineWidth, c.pitch, c.flip, c.images, pattern));
        EXPECT_EQ(lineWidth, c.lineWidth);
        EXPECT_TRUE(pattern.IsEmpty());
    }
}

}  // namespace
