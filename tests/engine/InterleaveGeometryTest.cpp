// Print geometry: lens counts, corrected sizes, the margin and the 3D width limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InterleaveGeometry.h"
#include "StdImage.h"

namespace pelorin {
namespace {

InterleaveRequest Request3D(int views, int zoneW, float lpi, float widthCm, float marginMm = 0) {
    return {views, zoneW, 1000, widthCm, 10.0f, lpi, marginMm, false};
}

TEST(InterleaveGeometry, ThreeDLensCountsAndWidth) {
    struct Case {
        int views, zoneW;
        int n, nL, outWidth;
    } cases[] = {
        // 8 views want n = 8 but 8 * 8 * 343.9 > 21000: back to one pixel per lens.
        {8, 2800, 1, 343, 2744},
        {4, 1400, 4, 343, 5488},
        // A zone narrower than one pixel per lens still gives one.
        {2, 100, 1, 343, 686},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.views);
        const InterleaveGeometry g =
            ComputeInterleaveGeometry(Request3D(c.views, c.zoneW, 62.4f, 14));
        ASSERT_TRUE(g.ok) << g.message;
        EXPECT_EQ(g.n, c.n);
        EXPECT_EQ(g.nL, c.nL);
        EXPECT_EQ(g.outWidth, c.outWidth);
        EXPECT_EQ(g.outHeight, 1000);
        EXPECT_EQ(g.stripWidth, c.n * c.nL);
        EXPECT_EQ(g.stripHeight, 1000);
        EXPECT_NEAR(g.widthCm, 13.962, 0.0005);
        EXPECT_NEAR(g.heightCm / g.widthCm, 10.0 / 14.0, 1e-6);  // proportion kept
    }
}

TEST(InterleaveGeometry, ThreeDWidthLimitNamesTheLargestWidth) {
    const InterleaveGeometry g = ComputeInterleaveGeometry(Request3D(20, 3000, 100, 30));
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.message,
              "Pour ce nombre d'images et cette résolution,\n"
              "la largeur doit être inférieur à 26.670001 cm.");
}

TEST(InterleaveGeometry, MarginIsWholeLensBlocksAndRoundsTheMarginDown) {
    for (bool flip : {false, true}) {
        InterleaveRequest r = Request3D(8, 2800, 62.4f, 14, 5.0f);
        r.flip = flip;
        const InterleaveGeometry g = ComputeInterleaveGeometry(r);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.marginPx, 12 * 8 * g.n);
        EXPECT_EQ(g.marginLenses, 12);
        EXPECT_NEAR(g.marginMm, 4.966, 0.0005);
        EXPECT_EQ(flip ? g.outHeight : g.outWidth, 8 * g.n * g.nL + g.marginPx);

        r.marginMm = 0;
        const InterleaveGeometry none = ComputeInterleaveGeometry(r);
        EXPECT_EQ(none.marginPx, 0);
        EXPECT_EQ(none.marginLenses, 0);
        EXPECT_EQ(none.marginMm, 0.0f);
        // A negative margin is no margin, never a narrower picture.
        r.marginMm = -3;
        EXPECT_EQ(ComputeInterleaveGeometry(r).marginPx, 0);
    }
}

TEST(InterleaveGeometry, FlipCorrectsTheHeightAndKeepsTheProportion) {
    // 8 views in Flip have no width limit: n follows the zone height.
    InterleaveRequest r{8, 3000, 2000, 14.0f, 10.0f, 62.4f, 0.0f, true};
    const InterleaveGeometry g = ComputeInterleaveGeometry(r);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.nL, 245);  // trunc(24.5669 * 10)
    EXPECT_EQ(g.n, 8);     // trunc(2000 / 245.67)
    EXPECT_EQ(g.outHeight, 8 * 8 * 245);
    EXPECT_EQ(g.outWidth, 3000);
    EXPECT_EQ(g.stripWidth, 3000);
    EXPECT_EQ(g.stripHeight, 8 * 245);
    EXPECT_NEAR(g.heightCm, 245 / 24.56692917816281, 1e-5);
    EXPECT_NEAR(g.widthCm / g.heightCm, 14.0 / 10.0, 1e-6);
}

TEST(InterleaveGeometry, RefusesValuesThatCannotDescribeAPrint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[][3] = {{0, 14, 10},     {62.4f, 0, 10}, {62.4f, 14, 0},  {-60, 14, 10},
                            {62.4f, -1, 10}, {nan, 14, 10},  {62.4f, inf, 10}};
    for (bool flip : {false, true}) {
        for (const auto& v : bad) {
            const InterleaveGeometry g =
                ComputeInterleaveGeometry({4, 1000, 1000, v[1], v[2], v[0], 5.0f, flip});
            EXPECT_FALSE(g.ok);
            EXPECT_EQ(g.message, "Les valeurs lpi, largeur et hauteur doivent être positives.");
        }
    }
    // Narrower than one lens, or a margin too large for any picture: refused.
    EXPECT_EQ(ComputeInterleaveGeometry(Request3D(2, 1000, 62.4f, 0.01f)).message,
              kBelowOneLensMessage);
    const std::string tooLarge =
        ComputeInterleaveGeometry(Request3D(2, 1000, 62.4f, 14, 1e9f)).message;
    EXPECT_TRUE(tooLarge.starts_with(kTooLargeMessage)) << tooLarge;
    EXPECT_NE(tooLarge.find("plus que les 4096 Mio permis."), std::string::npos) << tooLarge;
}

// No side limit: a Flip print of many frames is far taller than 65535 rows,
// and only the memory it takes bounds it.
TEST(InterleaveGeometry, TallFlipPrintsAreBoundByMemoryOnly) {
    const InterleaveGeometry g =
        ComputeInterleaveGeometry({80, 1000, 1000, 14, 10, 62.4f, 5, true});
    ASSERT_TRUE(g.ok) << g.message;
    EXPECT_GT(g.outHeight, 65535);
    CImage tall;
    EXPECT_TRUE(tall.Alloc(16, 70000, 24));
    EXPECT_EQ(tall.GetHeight(), 70000u);
    EXPECT_FALSE(tall.Alloc(70000, 70000, 24)) << "14 GB is past the budget";
    EXPECT_EQ(tall.GetHeight(), 70000u);
}

}  // namespace
}  // namespace pelorin
