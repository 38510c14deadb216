// The fit rule every preview, crop and preparation shares.
#include <gtest/gtest.h>

#include <array>

#include "BoxFit.h"

namespace pelorin {
namespace {

struct FitCase {
    double w, h, boxW, boxH;
    bool byHeight;
    double scale, canvasW, canvasH;
};

TEST(BoxFit, FitsWholePictureIntoTheBoxOnTheSideThatTouchesFirst) {
    const FitCase cases[] = {
        // Same proportions as the preview: a tie fits by height.
        {940, 760, 470, 380, true, 0.5, 940, 760},
        {470, 380, 470, 380, true, 1.0, 470, 380},
        // Wider than the preview (a camera photo): black above and below.
        {4252, 2835, 470, 380, false, 470.0 / 4252, 4252, 380.0 * 4252 / 470},
        {5000, 1, 470, 380, false, 470.0 / 5000, 5000, 380.0 * 5000 / 470},
        // Taller (a portrait photo): black left and right.
        {2835, 4252, 470, 380, true, 380.0 / 4252, 470.0 * 4252 / 380, 4252},
        {1, 1, 470, 380, true, 380.0, 470.0 / 380, 1},
        // Smaller than the box: enlarged.
        {47, 19, 470, 380, false, 10.0, 47, 380.0 * 47 / 470},
        // A square box (layer texels).
        {300, 200, 512, 512, false, 512.0 / 300, 300, 300},
        {200, 300, 512, 512, true, 512.0 / 300, 300, 300},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " into " << c.boxW << "x" << c.boxH);
        const BoxFit fit = FitIntoBox(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(fit.byHeight, c.byHeight);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_DOUBLE_EQ(fit.canvasWidth, c.canvasW);
        EXPECT_DOUBLE_EQ(fit.canvasHeight, c.canvasH);
        // The inverse is taken from the sizes, not from 1 / scale.
        EXPECT_EQ(fit.pictureUnitsPerBoxPixel, c.byHeight ? c.h / c.boxH : c.w / c.boxW);
        // The canvas has the box's proportions and holds the whole picture.
        EXPECT_NEAR(fit.canvasWidth * c.boxH, fit.canvasHeight * c.boxW, 1e-6 * c.boxW * c.h);
        EXPECT_GE(fit.canvasWidth, c.w * (1 - 1e-12));
        EXPECT_GE(fit.canvasHeight, c.h * (1 - 1e-12));
    }
}

TEST(BoxFit, EmptySidesGiveNoFit) {
    for (const auto& [w, h, bw, bh] : {std::array<double, 4>{0, 10, 470, 380},
                                       {10, 0, 470, 380},
                                       {10, 10, 0, 380},
                                       {10, 10, 470, -1}}) {
        const BoxFit fit = FitIntoBox(w, h, bw, bh);
        EXPECT_EQ(fit.scale, 0.0);
        EXPECT_EQ(fit.canvasWidth, 0.0);
        EXPECT_EQ(fit.canvasHeight, 0.0);
    }
}

}  // namespace
}  // namespace pelorin
