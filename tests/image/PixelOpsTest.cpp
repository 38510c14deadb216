/*
 * Tests the in-place pixel operations of CImage: moving the content by whole-pixel offsets, with
 * the edges either blackened or wrapped around; adding a clamped bias; scaling intensity; and
 * blending with, or taking the red byte from, a second picture of the same geometry. Each test
 * builds a picture with known values, applies one member and compares single pixels or the whole
 * content through SameContent. Tests that expect a refusal create a CapturedMessages first, so the
 * error lines logged while it lives can be matched in call order. The last test runs every member
 * against its per-pixel version from PixelOpsReference over several sizes and depths while a
 * ManyChunks object is alive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "ImageTestSupport.h"
#include "PixelOpsReference.h"
#include "StdImage.h"

namespace {

using pelorin::test::CapturedMessages;
using pelorin::test::ManyChunks;
using pelorin::test::NoisePicture;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Takes the bytes in blue, green, red order and puts red in the high byte and blue in the low one,
// so Bgr(1, 2, 3) is 0x030201.
uint32_t Bgr(uint8_t b, uint8_t g, uint8_t r) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// A picture whose every pixel is distinct, so a moved pixel can be traced.
CImage Numbered(uint32_t w, uint32_t h, uint16_t bits) {
    // The picture starts filled with 0. Every value written below is nonzero, so a pixel left at 0
    // can only be one that a shift uncovered.
    CImage img(w, h, bits, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelFast(int(x), int(y), bits == 24 ? 0x010000 + 100 * y + x : 1 + 10 * y + x);
    return img;
}

// CopyDisplace(3, -2) makes pixel (x, y) take the source pixel (x + 3, y - 2), so (2, 7) takes (5,
// 5). Columns 7..9 would read past x = 9 and rows 0..1 would read above y = 0, so those become 0
// in true colour.
TEST(CopyDisplace, TrueColourDropsWhatLeavesAndBlackensWhatIsUncovered) {
    CImage src = Numbered(10, 10, 24);
    CImage img = src;
    ASSERT_TRUE(img.CopyDisplace(3, -2));
    EXPECT_EQ(img.GetPixelFast(2, 7), src.GetPixelFast(5, 5));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool uncovered = x >= 7 || y <= 1;
            EXPECT_EQ(img.GetPixelFast(x, y), uncovered ? 0u : src.GetPixelFast(x + 3, y - 2))
                << x << "," << y;
        }
    }
}

// In 8 and 1 bits even the plain CopyDisplace wraps, and CopyDisplaceCyclic wraps in every depth.
// One formula therefore checks all six cases, including shifts larger than the picture, such as 13
// and -21 on a 10 x 6 picture.
TEST(CopyDisplace, WrapsAroundWhereTheDepthOrTheOperationSaysSo) {
    struct Case {
        const char* name;
        uint16_t bits;
        bool cyclic;
        int dx, dy;
    };
    const Case cases[] = {
        {"8-bit shift wraps", 8, false, 3, 0},
        {"8-bit both axes", 8, false, -4, 7},
        {"1-bit wraps", 1, false, 5, -3},
        {"cyclic 24-bit", 24, true, -2, 0},
        {"cyclic 24-bit both axes", 24, true, 13, -21},
        {"cyclic 1-bit", 1, true, -9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t w = 10, h = 6;
        // Numbered would write values above 1, so 1-bit cases use the seeded noise picture
        // instead.
        CImage src = c.bits == 1 ? NoisePicture(w, h, 1, 7) : Numbered(w, h, c.bits);
        CImage img = src;
        ASSERT_TRUE(c.cyclic ? img.CopyDisplaceCyclic(c.dx, c.dy) : img.CopyDisplace(c.dx, c.dy));
        for (int y = 0; y < int(h); ++y) {
            for (int x = 0; x < int(w); ++x) {
                // Pixel (x, y) went to ((x - dx) mod w, (y - dy) mod h).
                const int tx = ((x - c.dx) % int(w) + int(w)) % int(w);
                const int ty = ((y - c.dy) % int(h) + int(h)) % int(h);
                EXPECT_EQ(img.GetPixelFast(tx, ty), src.GetPixelFast(x, y));
            }
        }
    }
    // The worked examples: column 0 ends in column 7; column 9 moves to column 1.
    CImage grey = Numbered(10, 1, 8);
    // The 8-bit pixel at (0, 0) holds 1 and wraps to column (0 - 3) mod 10 = 7.
    grey.CopyDisplace(3, 0);
    EXPECT_EQ(grey.GetPixelFast(7, 0), 1u);
    CImage colour = Numbered(10, 1, 24);
    colour.CopyDisplaceCyclic(-2, 0);
    // With dx = -2, column 9 goes to (9 + 2) mod 10 = 1.
    EXPECT_EQ(colour.GetPixelFast(1, 0), Numbered(10, 1, 24).GetPixelFast(9, 0));
}

TEST(CopyDisplace, ZeroAndHugeShifts) {
    // A zero shift leaves the content unchanged. A shift of INT_MIN or INT_MAX on either axis
    // uncovers the whole 24-bit picture, so it must compare equal to an all-black 7 x 5.
    const CImage src = Numbered(7, 5, 24);
    CImage same = src;
    EXPECT_TRUE(same.CopyDisplace(0, 0));
    EXPECT_TRUE(same.SameContent(src));

    CImage gone = src;
    EXPECT_TRUE(gone.CopyDisplace(INT_MIN, 0));
    EXPECT_TRUE(gone.SameContent(CImage(7, 5, 24, 0)));
    gone = src;
    EXPECT_TRUE(gone.CopyDisplace(2, INT_MAX));
    EXPECT_TRUE(gone.SameContent(CImage(7, 5, 24, 0)));
    // Shifts beyond the int range (sums of a project's slots, scaled to the
    // file's pixels): 24 bits go just as far, 8 bits wrap to the remainder.
    gone = src;
    // The 64-bit overloads accept shifts far past the int range without failing.
    EXPECT_TRUE(gone.CopyDisplace(INT64_MIN, INT64_MAX));
    EXPECT_TRUE(gone.SameContent(CImage(7, 5, 24, 0)));
    const CImage grey = Numbered(7, 5, 8);
    CImage far = grey, near = grey;
    // 7e12 + 3 is 3 mod 7, and -5e12 - 2 is -2 mod 5, so the wrapped 8-bit result must equal the
    // plain shift by (3, -2).
    EXPECT_TRUE(far.CopyDisplace(7 * int64_t{1000000000000} + 3, -5 * int64_t{1000000000000} - 2));
    EXPECT_TRUE(near.CopyDisplace(3, -2));
    EXPECT_TRUE(far.SameContent(near));
    // Only success is asserted here: wrapping by the 64-bit extremes must not make the cyclic
    // member fail.
    EXPECT_TRUE(far.CopyDisplaceCyclic(INT64_MIN, INT64_MAX));

    // INT_MAX = 7 * 306783378 + 1, so a cyclic shift by it is a shift by 1.
    CImage wrapped = src, byOne = src;
    EXPECT_TRUE(wrapped.CopyDisplaceCyclic(INT_MAX, INT_MIN));
    // INT_MIN % 5 is -3 in C++, because 2147483648 leaves remainder 3 and the sign follows the
    // dividend. Both sides therefore shift the rows by the same amount.
    EXPECT_TRUE(byOne.CopyDisplaceCyclic(1, INT_MIN % 5));
    EXPECT_TRUE(wrapped.SameContent(byOne));
}

// On an empty picture both displacements fail. Only CopyDisplace logs a line, so exactly one
// message is expected, and the picture stays empty.
TEST(CopyDisplace, EmptyPictureFailsWithTheMembersMessageOnly) {
    CapturedMessages messages;
    CImage empty;
    EXPECT_FALSE(empty.CopyDisplace(1, 1));
    EXPECT_FALSE(empty.CopyDisplaceCyclic(1, 1));  // silent
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_THAT(
        messages.lines(),
        ElementsAre(MatchesRegex(
            R"(IPL_ERROR: CStdImage::CopyDisplace\(\) Failed \(PixelOps\.cpp line [0-9]+\))")));
}

// Each case adds delta to every channel and clamps the result to 0..255. For example, 250 + 20
// gives 255 and 10 - 20 gives 0, even at the int16 extremes. A zero delta must change nothing.
TEST(ApplyBias, ClampsToTheByteRangeInBothDepths) {
    struct Case {
        uint16_t bits;
        uint32_t before;
        int16_t delta;
        uint32_t after;
    };
    const Case cases[] = {
        {24, Bgr(0, 100, 250), 20, Bgr(20, 120, 255)},
        {24, Bgr(10, 10, 10), -20, Bgr(0, 0, 0)},
        {24, Bgr(235, 240, 0), 20, Bgr(255, 255, 20)},  // brightness order kept
        {24, Bgr(1, 128, 254), 0, Bgr(1, 128, 254)},
        {24, Bgr(0, 128, 255), 32767, Bgr(255, 255, 255)},
        {24, Bgr(0, 128, 255), -32768, Bgr(0, 0, 0)},
        {24, Bgr(0, 128, 255), 255, Bgr(255, 255, 255)},
        {24, Bgr(0, 128, 255), -255, Bgr(0, 0, 0)},
        {8, 250, 20, 255},
        {8, 5, -20, 0},
        {8, 100, -20, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.before << " + " << c.delta);
        CImage img(3, 2, c.bits, c.before);
        ASSERT_TRUE(img.ApplyBias(c.delta));
        EXPECT_TRUE(img.SameContent(CImage(3, 2, c.bits, c.after)));
    }
}

// Each channel becomes the integer part of v * factor + 0.5, held to 0..255. For example, 250 *
// 1.05 = 262.5 gives 255, 255 * 0.95 = 242.25 gives 242, and a negative factor gives 0. Each case
// is checked on an 8-bit picture and on a 24-bit picture whose three channels are equal.
TEST(ScaleIntensity, RoundsTheProductAndClamps) {
    struct Case {
        float factor;
        uint8_t before, after;
    };
    const Case cases[] = {
        {1.05f, 100, 105}, {1.05f, 250, 255}, {1.05f, 9, 9},  // 9.45 + 0.5 truncated
        {0.95f, 10, 9},  // the float 0.95 is just below: 9.4999999 + 0.5 truncated
        {0.95f, 255, 242}, {1.0f, 77, 77},    {0.0f, 200, 0},
        {-1.0f, 200, 0},   {1000.0f, 1, 255}, {1000.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " * " << int(c.before));
        CImage grey(5, 1, 8, c.before);
        ASSERT_TRUE(grey.ScaleIntensity(c.factor));
        EXPECT_EQ(grey.GetPixelFast(4, 0), c.after);
        CImage colour(5, 1, 24, Bgr(c.before, c.before, c.before));
        ASSERT_TRUE(colour.ScaleIntensity(c.factor));
        EXPECT_EQ(colour.GetPixelFast(4, 0), Bgr(c.after, c.after, c.after));
    }
}

// Both members refuse 1-bit and empty pictures, leave them unchanged and log one line per call.
// The four lines must appear in the order of the calls: bias, scale, bias, scale.
TEST(PixelOps, OneBitAndEmptyPicturesAreRefusedAndLeftAsTheyWere) {
    CapturedMessages messages;
    const CImage bits = NoisePicture(13, 3, 1, 5);
    CImage img = bits;
    EXPECT_FALSE(img.ApplyBias(20));
    EXPECT_FALSE(img.ScaleIntensity(1.1f));
    EXPECT_TRUE(img.SameContent(bits));
    CImage empty;
    EXPECT_FALSE(empty.ApplyBias(5));
    EXPECT_FALSE(empty.ScaleIntensity(1.05f));
    EXPECT_TRUE(empty.IsEmpty());
    const std::string bias =
        R"(IPL_ERROR: CStdImage::ApplyBias\(\) Failed \(PixelOps\.cpp line [0-9]+\))";
    const std::string scale =
        R"(IPL_ERROR: CStdImage::ScaleIntensity\(\) Failed \(PixelOps\.cpp line [0-9]+\))";
    EXPECT_THAT(messages.lines(), ElementsAre(MatchesRegex(bias), MatchesRegex(scale),
                                              MatchesRegex(bias), MatchesRegex(scale)));
}

// Each channel becomes self * factor + other * (1 - factor), truncated and then held to 0..255.
// For example, 0.5 gives 100 + 50 = 150, 1.5 gives 375 - 0, which becomes 255, and -0.5 gives
// -125, which becomes 0. Factors 1 and 0 return self and other unchanged.
TEST(CopyMixe, BlendsAndTruncates) {
    struct Case {
        float factor;
        uint8_t self, other, after;
    };
    const Case cases[] = {
        {0.5f, 200, 100, 150}, {0.7f, 101, 100, 100},  // 100.7 truncated
        {0.7f, 0, 255, 76},                            // 76.5 truncated
        {1.0f, 9, 200, 9},     {0.0f, 9, 200, 200},
        {1.5f, 250, 0, 255},  // outside 0..255: held to the byte range
        {-0.5f, 250, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << int(c.self) << "/" << int(c.other));
        CImage self(3, 2, 24, Bgr(c.self, c.self, c.self));
        ASSERT_TRUE(self.CopyMixe(CImage(3, 2, 24, Bgr(c.other, c.other, c.other)), c.factor));
        EXPECT_EQ(self.GetPixelFast(2, 1), Bgr(c.after, c.after, c.after));
        CImage grey(3, 2, 8, c.self);
        ASSERT_TRUE(grey.CopyMixe(CImage(3, 2, 8, c.other), c.factor));
        EXPECT_EQ(grey.GetPixelFast(2, 1), c.after);
    }
}

// Only the red byte is copied: red 6 from the other picture replaces red 3, while blue 1 and green
// 2 stay.
TEST(CopyRedChannel, TakesOnlyTheRedByte) {
    CImage a(4, 3, 24, Bgr(1, 2, 3));
    ASSERT_TRUE(a.CopyRedChannel(CImage(4, 3, 24, Bgr(4, 5, 6))));
    EXPECT_TRUE(a.SameContent(CImage(4, 3, 24, Bgr(1, 2, 6))));
}

// Reading the other picture at this picture's offsets would run past a smaller
// or shallower picture's rows: such pairs are refused.
TEST(PixelOps, PairsOfDifferentGeometryAreRefused) {
    // Four mismatched others, each refused by both members, give eight lines. Two more come from
    // the 8-bit red copy and the 1-bit blend, for ten in all.
    CapturedMessages messages;
    const CImage self = NoisePicture(6, 4, 24, 1);
    const CImage others[] = {CImage(5, 4, 24, 0), CImage(6, 3, 24, 0), CImage(6, 4, 8, 0),
                             CImage()};
    for (const auto& other : others) {
        CImage img = self;
        EXPECT_FALSE(img.CopyMixe(other, 0.5f));
        EXPECT_FALSE(img.CopyRedChannel(other));
        EXPECT_TRUE(img.SameContent(self));
    }
    CImage grey = NoisePicture(6, 4, 8, 2);
    // The geometry is equal here, but CopyRedChannel still refuses 8-bit pictures, which have no
    // red byte.
    EXPECT_FALSE(grey.CopyRedChannel(NoisePicture(6, 4, 8, 3)));
    CImage bits = NoisePicture(6, 4, 1, 2);
    // CopyMixe refuses 1-bit pictures even when both have the same size.
    EXPECT_FALSE(bits.CopyMixe(NoisePicture(6, 4, 1, 3), 0.5f));
    EXPECT_EQ(messages.lines().size(), 10u);
    // Only the first two lines are matched by name, because they come from the first pair, where
    // the blend is called before the red copy.
    EXPECT_THAT(messages.lines()[0],
                MatchesRegex(R"(IPL_ERROR: CStdImage::CopyMixe\(\) Failed .*)"));
    EXPECT_THAT(messages.lines()[1],
                MatchesRegex(R"(IPL_ERROR: CStdImage::CopyRedChannel\(\) Failed .*)"));
}

// The row-wise members against the per-pixel definitions, on sizes that leave
// row padding, on single rows and columns, and split into several chunks.
TEST(PixelOps, RowKernelsGiveTheBytesOfThePlainVersions) {
    using Op = std::function<bool(CStdImage&, const CStdImage&)>;
    // Pairs the row-wise member (fast) with its per-pixel definition (plain) under a name used in
    // traces. Ops that take no second picture ignore their second argument.
    struct Named {
        const char* name;
        Op fast, plain;
    };
    namespace ref = pelorin::reference;
    const Named ops[] = {
        {"mix 0.7", [](CStdImage& a, const CStdImage& b) { return a.CopyMixe(b, 0.7f); },
         [](CStdImage& a, const CStdImage& b) { return ref::CopyMixe(a, b, 0.7f); }},
        {"mix 1.3", [](CStdImage& a, const CStdImage& b) { return a.CopyMixe(b, 1.3f); },
         [](CStdImage& a, const CStdImage& b) { return ref::CopyMixe(a, b, 1.3f); }},
        {"red", [](CStdImage& a, const CStdImage& b) { return a.CopyRedChannel(b); },
         [](CStdImage& a, const CStdImage& b) { return ref::CopyRedChannel(a, b); }},
        {"displace", [](CStdImage& a, const CStdImage&) { return a.CopyDisplace(-3, 2); },
         [](CStdImage& a, const CStdImage&) { return ref::CopyDisplace(a, -3, 2); }},
        {"displace far", [](CStdImage& a, const CStdImage&) { return a.CopyDisplace(40, -41); },
         [](CStdImage& a, const CStdImage&) { return ref::CopyDisplace(a, 40, -41); }},
        {"cyclic", [](CStdImage& a, const CStdImage&) { return a.CopyDisplaceCyclic(5, -7); },
         [](CStdImage& a, const CStdImage&) { return ref::CopyDisplaceCyclic(a, 5, -7); }},
        {"bias +37", [](CStdImage& a, const CStdImage&) { return a.ApplyBias(37); },
         [](CStdImage& a, const CStdImage&) { return ref::ApplyBias(a, 37); }},
        {"bias -5", [](CStdImage& a, const CStdImage&) { return a.ApplyBias(-5); },
         [](CStdImage& a, const CStdImage&) { return ref::ApplyBias(a, -5); }},
        {"contrast 1.05", [](CStdImage& a, const CStdImage&) { return a.ScaleIntensity(1.05f); },
         [](CStdImage& a, const CStdImage&) { return ref::ScaleIntensity(a, 1.05f); }},
        {"contrast 0.7", [](CStdImage& a, const CStdImage&) { return a.ScaleIntensity(0.7f); },
         [](CStdImage& a, const CStdImage&) { return ref::ScaleIntensity(a, 0.7f); }},
    };
    // 1 x 1, one row, one column and odd widths exercise the ends of each row loop.
    const struct { uint32_t w, h; } sizes[] = {{1, 1}, {37, 23}, {1, 40}, {53, 1}, {6, 9}};
    ManyChunks chunks;
    for (const auto& op : ops) {
        for (const auto& size : sizes) {
            // 1-bit is included even though most members refuse it. Then both sides must return
            // false and leave the same content.
            for (uint16_t bits : {1, 8, 24}) {
                SCOPED_TRACE(testing::Message() << op.name << " " << size.w << "x" << size.h << " "
                                                << bits << " bits");
                // Different seeds make the second picture differ from the first, so a blend or red
                // copy that read the wrong picture would show up.
                const CImage other = NoisePicture(size.w, size.h, bits, 99);
                CImage fast = NoisePicture(size.w, size.h, bits, 11);
                CImage plain = fast;
                CapturedMessages quiet;  // refusals (1-bit) are checked elsewhere
                // The return values are compared as well, so a side that refuses while the other
                // succeeds fails the test.
                EXPECT_EQ(op.fast(fast, other), op.plain(plain, other));
                EXPECT_TRUE(fast.SameContent(plain));
            }
        }
    }
}

}  // namespace
