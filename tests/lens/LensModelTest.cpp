// What an eye sees through the sheet, on prints the engine interleaves: views
// in order across the viewing angle, the drift of a mismatched pitch, the
// spread's ghosts, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "LensSweep.h"
#include "LensTestPrints.h"
#include "LensView.h"

namespace pelorin {
namespace {

using lens_test::MadePrint;
using lens_test::MakePrint;
using lens_test::ViewColour;

// The view whose colour the pixel has (within a rounding), or -1.
int ViewOfColour(uint32_t pixel, int viewCount) {
    for (int j = 0; j < viewCount; ++j) {
        const uint32_t c = ViewColour(j);
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(int((pixel >> shift) & 0xFF) - int((c >> shift) & 0xFF)) <= 2;
        if (near)
            return j;
    }
    return -1;
}

// The views seen across a frame, along its middle (one per pixel across the
// lenses; the outermost pixels left out: the interleave's resampling darkens
// the views' last columns). A pixel over lenses that show different views
// mixes their colours and counts as -1.
std::vector<int> ViewsAcross(const CImage& frame, bool flip, int viewCount) {
    std::vector<int> views;
    const int across = int(flip ? frame.GetHeight() : frame.GetWidth());
    const int edge = across / 30 + 1;
    for (int i = edge; i + edge < across; ++i) {
        const uint32_t pixel = flip ? frame.GetPixelFast(int(frame.GetWidth()) / 2, i)
                                    : frame.GetPixelFast(i, int(frame.GetHeight()) / 2);
        views.push_back(ViewOfColour(pixel, viewCount));
    }
    return views;
}

struct OrderCase {
    const char* name;
    bool flip;
    int views;
    float lpi, widthCm, heightCm;
};

class ViewsInOrder : public testing::TestWithParam<OrderCase> {};

// Equal pitches: the whole picture shows one view at a time, view 0 with the
// eye on the left (or above) up to view N-1 on the right, each over an equal
// share of the angles.
TEST_P(ViewsInOrder, FromLeftToRightInEqualShares) {
    const OrderCase& c = GetParam();
    MadePrint made;
    MakePrint(made, c.views, c.lpi, c.widthCm, c.heightCm, c.flip);
    if (HasFatalFailure())
        return;
    const LensSettings lens{c.lpi, 30.0, 0.0};
    LensViewer viewer(made.print);
    const int count = c.views * 10 + 1;
    std::map<int, int> share;
    int previous = 0;
    for (double angle : SweepAngles(count, lens.viewAngleDeg)) {
        CImage frame;
        ASSERT_TRUE(viewer.Render(lens, angle, 90, 60, frame)) << viewer.Error();
        const std::vector<int> across = ViewsAcross(frame, c.flip, c.views);
        const std::set<int> seen(across.begin(), across.end());
        ASSERT_EQ(seen.size(), 1u) << "angle " << angle;
        const int view = *seen.begin();
        ASSERT_GE(view, previous) << "angle " << angle;
        previous = view;
        ++share[view];
    }
    ASSERT_EQ(share.size(), size_t(c.views));
    for (const auto& [view, angles] : share)
        EXPECT_NEAR(angles, double(count) / c.views, 1.0) << "view " << view;
}

const OrderCase kOrderCases[] = {
    {"ThreeD", false, 5, 40.0f, 2.0f, 1.5f},
    {"ThreeDOneColumnPerView", false, 8, 62.4f, 14.0f, 10.0f},
    {"Flip", true, 4, 30.0f, 6.0f, 8.0f},
};
INSTANTIATE_TEST_SUITE_P(Lens, ViewsInOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The print's lens under line coordinate `at`, and the position within it
// that the sheet's lens there shows, in print lenses.
double SeenPrintPhase(const LensPrint& print, const LensSettings& lens, double angle, double at) {
    return SeenCoordinate(print, lens, angle, at) / print.pitchLines;
}

// A print made for 60.00 lpi, 10 cm wide, under a sheet of 60.12: the strip
// seen creeps by 236 * (1 - 60.12 / 60) = -0.47 lens widths from edge to
// edge, so one angle shows several views across the picture; under a sheet
// of 60.00 it shows one.
TEST(LensModel, APitchMismatchDriftsAcrossThePictureAndAnEqualPitchDoesNot) {
    MadePrint made;
    MakePrint(made, 8, 60.0f, 10.0f, 6.0f, false);
    if (HasFatalFailure())
        return;
    const LensPrint& print = made.print;
    ASSERT_EQ(made.outcome.nL, 236);
    const double lines = print.Lines();
    for (double trueLpi : {60.12, 60.0}) {
        SCOPED_TRACE(trueLpi);
        const LensSettings lens{trueLpi, 30.0, 0.0};
        const double expected = 236.0 * (1.0 - trueLpi / 60.0);
        EXPECT_NEAR(DriftLenses(print, lens), expected, 1e-9);
        // Measured: where the first and the last lens of the sheet look,
        // against where they would look on a sheet of the print's pitch.
        const double truePitch = TruePitchLines(print, lens);
        // (the last whole lens of the sheet over the picture)
        const double lastLens = std::floor(lines / truePitch) - 1.0;
        const double first = SeenPrintPhase(print, lens, 0.0, 0.5);
        const double last = SeenPrintPhase(print, lens, 0.0, lastLens * truePitch + 0.5);
        const double drift = (last - first) - lastLens;
        EXPECT_NEAR(drift, lastLens / 236.0 * expected, 0.01);

        LensViewer viewer(print);
        CImage frame;
        ASSERT_TRUE(viewer.Render(lens, 0.0, 400, 240, frame));
        const std::vector<int> across = ViewsAcross(frame, false, 8);
        const std::set<int> seen(across.begin(), across.end());
        if (trueLpi == 60.0) {
            EXPECT_EQ(seen.size(), 1u);
        } else {
            // 0.47 lens widths of 8 views: 4 views from edge to edge, in
            // order (the pixels where two meet mixed).
            std::vector<int> bands;
            for (int v : across)
                if (v >= 0)
                    bands.push_back(v);
            EXPECT_GT(bands.size(), across.size() * 9 / 10);
            EXPECT_TRUE(std::is_sorted(bands.begin(), bands.end()));
            EXPECT_EQ(std::set<int>(bands.begin(), bands.end()), (std::set<int>{4, 5, 6, 7}));
        }
    }
}

// Two views, the eye where the strips meet (straight in front) and where one
// strip's middle is: a spread mixes the other view's colour in at the meeting
// and not at the middle; no spread mixes nothing.
TEST(LensModel, TheSpreadMixesNeighbouringViewsAtTheStripEdgesOnly) {
    MadePrint made;
    MakePrint(made, 2, 40.0f, 8.0f, 5.0f, false);
    if (HasFatalFailure())
        return;
    LensViewer viewer(made.print);
    const int red0 = int(ViewColour(0) >> 16), red1 = int(ViewColour(1) >> 16);
    struct Case {
        double spread, angle;
        bool mixed;
    };
    for (const Case& c : {Case{0.0, 0.0, false}, Case{0.2, 0.0, true}, Case{0.2, 7.5, false},
                          Case{0.0, -7.5, false}, Case{0.8, 7.5, true}}) {
        SCOPED_TRACE(testing::Message() << "spread " << c.spread << " angle " << c.angle);
        CImage frame;
        ASSERT_TRUE(viewer.Render({40.0, 30.0, c.spread}, c.angle, 60, 40, frame));
        const int red = int(frame.GetPixelFast(30, 20) >> 16);
        const double share = double(red - red0) / (red1 - red0);  // of view 1
        if (c.mixed) {
            EXPECT_GT(share, 0.15);
            EXPECT_LT(share, 0.85);
        } else {
            EXPECT_TRUE(share < 0.01 || share > 0.99) << share;
        }
    }
}

// A solid picture 100 lines across, made for lenses of 10 lines, under a
// sheet of 12: the sheet's last lens covers lines 96 .. 108, 8 of them past
// the picture's edge. Where the strip it shows lies past the edge the eye sees
// the paper, white, and where the seen window straddles the edge, the paper's
// share of it; its 4 lines over the picture show that, the rest the picture.
// Under a sheet of the print's pitch no lens hangs past the edge.
TEST(LensModel, ALensHangingPastThePictureShowsThePaperThere) {
    const uint32_t colour = 0x204080;
    struct Case {
        double trueLpi, angle, spread, paperShare;
    };
    const double coarser = 40.0 * 10.0 / 12.0;
    const Case cases[] = {
        {coarser, 15.0, 0.0, 0.0},        // the lens's first line, on the picture
        {coarser, 0.0, 0.0, 1.0},         // its middle, line 102
        {coarser, -15.0, 0.0, 1.0},       // its last line, 107
        {coarser, 5.0, 0.5, 0.5},         // the window 97 .. 103
        {coarser, 15.0, 0.5, 1.0 / 3.0},  // 96 .. 102
        // the print's own pitch: the last lens ends on the last line
        {40.0, -15.0, 0.0, 0.0},
        {40.0, -15.0, 0.5, 0.0},
    };
    for (bool flip : {false, true}) {
        const CImage picture(flip ? 30 : 100, flip ? 100 : 30, 24, colour);
        const LensPrint print{&picture, flip, 10.0, 40.0, 10.0, 3.0};
        LensViewer viewer(print);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "flip " << flip << " sheet " << c.trueLpi
                                            << " angle " << c.angle << " spread " << c.spread);
            const LensSettings lens{c.trueLpi, 30.0, c.spread};
            CImage frame;
            ASSERT_TRUE(
                viewer.Render(lens, c.angle, picture.GetWidth(), picture.GetHeight(), frame));
            const CImage reference = RenderLensViewReference(
                print, lens, c.angle, int(picture.GetWidth()), int(picture.GetHeight()));
            const CImage* frames[] = {&frame, &reference};
            for (const CImage* seen : frames) {
                auto at = [&](int line) {
                    return flip ? seen->GetPixelFast(15, line) : seen->GetPixelFast(line, 15);
                };
                EXPECT_EQ(at(0), colour);
                EXPECT_EQ(at(95), colour);
                for (int line : {96, 99}) {
                    for (int shift : {0, 8, 16}) {
                        const double own = (colour >> shift) & 0xFF;
                        const double expected = own + (255.0 - own) * c.paperShare;
                        EXPECT_NEAR((at(line) >> shift) & 0xFF, expected, 1.0)
                            << "line " << line << " channel " << shift / 8;
                    }
                }
            }
        }
    }
}

TEST(LensModel, RefusesWhatCannotBeLookedAtAndLeavesTheViewAsItWas) {
    MadePrint made;
    MakePrint(made, 2, 40.0f, 8.0f, 5.0f, false);
    if (HasFatalFailure())
        return;
    struct Case {
        LensSettings lens;
        double angle;
        std::string message;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{0.0, 30.0, 0.0}, 0.0, kTruePitchMessage},
        {{-40.0, 30.0, 0.0}, 0.0, kTruePitchMessage},
        {{nan, 30.0, 0.0}, 0.0, kTruePitchMessage},
        {{4000.0, 30.0, 0.0}, 0.0, kTruePitchRangeMessage},
        {{40.0, 0.0, 0.0}, 0.0, kViewAngleMessage},
        {{40.0, -10.0, 0.0}, 0.0, kViewAngleMessage},
        {{40.0, 180.0, 0.0}, 0.0, kViewAngleMessage},
        {{40.0, 30.0, -0.1}, 0.0, kSpreadMessage},
        {{40.0, 30.0, 1.5}, 0.0, kSpreadMessage},
        {{40.0, 30.0, 0.0}, 15.01, AngleRangeMessage(30.0)},
        {{40.0, 30.0, 0.0}, -20.0, AngleRangeMessage(30.0)},
        {{40.0, 30.0, 0.0}, nan, AngleRangeMessage(30.0)},
    };
    LensViewer viewer(made.print);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CImage frame(3, 2, 24, 0x123456);
        EXPECT_FALSE(viewer.Render(c.lens, c.angle, 50, 30, frame));
        EXPECT_EQ(viewer.Error(), c.message);
        EXPECT_TRUE(frame.SameContent(CImage(3, 2, 24, 0x123456)));
        EXPECT_TRUE(RenderLensViewReference(made.print, c.lens, c.angle, 50, 30).IsEmpty());
    }
    EXPECT_EQ(AngleRangeMessage(30.0), "L'angle doit être compris entre -15 et 15 degrés.");
    LensPrint none;
    EXPECT_EQ(CheckLensSettings(none, {40.0, 30.0, 0.0}), kNoPictureMessage);
}

// The window finds the picture's lens width from its size alone: the same
// block the computation used, margin included.
TEST(LensModel, ColumnLayoutPitchFindsTheComputationsBlock) {
    struct Case {
        int views;
        float lpi, widthCm, marginMm;
    };
    for (const Case& c :
         {Case{5, 40.0f, 8.0f, 0.0f}, Case{3, 62.4f, 14.0f, 5.0f}, Case{8, 60.0f, 10.0f, 3.0f}}) {
        SCOPED_TRACE(c.views);
        MadePrint made;
        MakePrint(made, c.views, c.lpi, c.widthCm, 5.0f, false, c.marginMm);
        if (HasFatalFailure())
            return;
        const double lenses = c.lpi / 2.54 * made.print.widthCm;
        EXPECT_EQ(ColumnLayoutPitch(made.print.Lines(), c.views, lenses), c.views * made.outcome.n);
        const LensPrint print = ColumnPrint(made.project.resultImage, false, c.lpi, made.widthCm,
                                            made.heightCm, made.marginMm, c.views);
        EXPECT_EQ(print.pitchLines, c.views * made.outcome.n);
        EXPECT_NEAR(print.widthCm, made.widthCm + made.marginMm / 10, 1e-6);
        const std::vector<int> views =
            ColumnLayoutViews(made.print.Lines(), c.views, made.outcome.n, made.outcome.marginPx);
        // (the last lens left out: its views' last columns are darkened)
        for (int x = made.outcome.marginPx; x < made.print.Lines() - print.pitchLines; x += 7)
            EXPECT_EQ(ViewColour(views[x]), made.project.resultImage.GetPixelFast(x, 40)) << x;
    }
}

}  // namespace
}  // namespace pelorin
