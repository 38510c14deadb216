// The alignment strip and the distribution of strips into lens blocks.
#include <gtest/gtest.h>

#include <random>

#include "InterleaveKernels.h"

namespace pelorin {
namespace {

uint32_t Line(const CStdImage& img, bool flip, int line, int along) {
    return flip ? img.GetPixelFast(along, line) : img.GetPixelFast(line, along);
}

// Makes an all-zero output picture with the margin plus one lens block of viewCount·n lines for
// each of nL lenses; for 3 views with n 2, nL 4 and an 18-line margin that is 18 + 24 = 42 lines
// by `across` pixels.
CImage Output(const LensLayout& l, int across) {
    const int lines = l.marginPx + l.viewCount * l.n * l.nL;
    return l.flip ? CImage(across, lines, 24) : CImage(lines, across, 24);
}

TEST(AlignmentStrip, FirstHalfOfTheViewsBlueAtTheBlockEndTheOthersRed) {
    struct Case {
        int views;
        // One colour per line of a block, indexed by t % (views·2); views with j < N div 2 sit at
        // the block's end because blocks hold the views mirrored.
        std::vector<uint32_t> blockColours;  // per line of a lens block, n = 2
    } cases[] = {
        {1, {kStripRed, kStripRed}},
        // N div 2 = 1: view 0 blue, at the end of the block; views 1 and 2 red.
        {3, {kStripRed, kStripRed, kStripRed, kStripRed, kStripBlue, kStripBlue}},
        {4,
         {kStripRed, kStripRed, kStripRed, kStripRed, kStripBlue, kStripBlue, kStripBlue,
          kStripBlue}},
    };
    for (const Case& c : cases) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.views << " views, flip " << flip);
            const int marginLenses = 3;
            // The margin is whole lens blocks, three lenses of views·n lines each, so t % block
            // lines up with the strip's pattern.
            const LensLayout l{c.views, 2, 4, marginLenses * c.views * 2, flip};
            CImage out = Output(l, 5);
            PaintAlignmentStrip(out, l, marginLenses);
            const int block = c.views * 2;
            // Checks the margin and one block past it; the test expects the lines after the margin
            // to stay 0, so the painting must not spill beyond the margin.
            for (int t = 0; t < l.marginPx + block * l.nL; ++t)
                for (int a = 0; a < 5; ++a)
                    ASSERT_EQ(Line(out, flip, t, a),
                              t < l.marginPx ? c.blockColours[t % block] : 0u)
                        << "line " << t;
        }
    }
}

TEST(AlignmentStrip, FastEqualsReferenceAndStaysInsideThePicture) {
    for (bool flip : {false, true}) {
        for (int views = 1; views <= 8; ++views) {
            // One lens more than a picture of margin only holds: the extra lens
            // falls outside and is skipped.
            const LensLayout l{views, 3, 0, 2 * views * 3, flip};
            CImage fast = Output(l, 7), reference = Output(l, 7);
            PaintAlignmentStrip(fast, l, 3);
            PaintAlignmentStripReference(reference, l, 3);
            // SameContent compares every pixel, so the fast and reference paintings must also
            // agree on pixels they leave untouched.
            EXPECT_TRUE(fast.SameContent(reference)) << views << " views, flip " << flip;
        }
    }
}

// Strip pixel: view + 1 in red, strip line in green, the other coordinate in blue.
CImage CodedStrip(const LensLayout& l, int view, int across) {
    const int lines = l.n * l.nL;
    CImage strip = l.flip ? CImage(across, lines, 24) : CImage(lines, across, 24);
    for (int s = 0; s < lines; ++s)
        for (int a = 0; a < across; ++a) {
            // Red is view + 1 so that view 0 differs from black; green and blue fit a byte because
            // these tests keep n·nL and `across` under 256.
            const uint32_t v = (uint32_t(view + 1) << 16) | (uint32_t(s) << 8) | uint32_t(a);
            if (l.flip)
                strip.SetPixelFast(a, s, v);
            else
                strip.SetPixelFast(s, a, v);
        }
    return strip;
}

TEST(Distribution, EveryLensBlockHoldsTheViewsMirrored) {
    // Read from its last line backwards, block b holds view 0's n lines of lens
    // b in their own order, then view 1's, ... view N-1's at the block start.
    for (bool flip : {false, true}) {
        for (int views : {1, 2, 3, 8}) {
            for (int n : {1, 3}) {
                SCOPED_TRACE(testing::Message() << views << " views, n " << n << ", flip " << flip);
                const LensLayout l{views, n, 5, 2 * views * n, flip};
                CImage out = Output(l, 4);
                for (int j = 0; j < views; ++j)
                    DistributeStrip(CodedStrip(l, j, 4), out, l, j);
                const int block = views * n;
                for (int t = 0; t < l.marginPx; ++t)
                    ASSERT_EQ(Line(out, flip, t, 0), 0u);
                for (int t = l.marginPx; t < l.marginPx + block * l.nL; ++t) {
                    const int b = (t - l.marginPx) / block;
                    const int back = block - 1 - (t - l.marginPx) % block;
                    const int view = back / n, s = b * n + back % n;
                    for (int a = 0; a < 4; ++a)
                        ASSERT_EQ(Line(out, flip, t, a),
                                  (uint32_t(view + 1) << 16) | (uint32_t(s) << 8) | uint32_t(a))
                            << "line " << t;
                }
            }
        }
    }
}

TEST(Distribution, FastEqualsReferenceOnOddSizes) {
    std::mt19937 rng(7);
    for (bool flip : {false, true}) {
        for (int views = 1; views <= 8; ++views) {
            const int n = 1 + views % 3, nL = 7 + views, across = 13 + 2 * views;
            // Only odd view counts get a margin, so both layouts are covered.
            const LensLayout l{views, n, nL, (views % 2) * views * n, flip};
            CImage fast = Output(l, across), reference = Output(l, across);
            for (int j = 0; j < views; ++j) {
                CImage strip = CodedStrip(l, j, across);
                // Random bytes replace the coded pattern so the comparison covers arbitrary
                // content; the reference is the judge, not a decoding.
                for (uint32_t y = 0; y < strip.GetHeight(); ++y)
                    for (size_t b = 0; b < 3 * size_t(strip.GetWidth()); ++b)
                        strip.Row(y)[b] = static_cast<uint8_t>(rng());
                DistributeStrip(strip, fast, l, j);
                DistributeStripReference(strip, reference, l, j);
            }
            EXPECT_TRUE(fast.SameContent(reference)) << views << " views, flip " << flip;
        }
    }
}

TEST(Distribution, AStripOfTheWrongShapeLeavesBlackLines) {
    const LensLayout l{2, 2, 3, 0, false};
    CImage out = Output(l, 4);
    // Kept so that any pixel the bad strips write would show as a difference.
    const CImage before = out;
    // Without Flip the strip's width is its line count: 5 here against n·nL = 6; the next strip
    // has the 6 lines but is 9 pixels across against the output's 4.
    DistributeStrip(CImage(5, 4, 24, 0xFFFFFF), out, l, 0);  // 5 lines, 6 expected
    DistributeStrip(CImage(6, 9, 24, 0xFFFFFF), out, l, 0);  // taller than the output
    // An empty picture for view 1 must also write nothing.
    DistributeStrip(CImage(), out, l, 1);
    EXPECT_TRUE(out.SameContent(before));
}

}  // namespace
}  // namespace pelorin
