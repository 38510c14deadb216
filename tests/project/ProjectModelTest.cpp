// The project's operations on its views: fitting, alignment slots, steps,
// fixed points, the zone, cropping and the displayed picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PrintProject.h"
#include "ProjectFixtures.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::PatternPicture;
using test::TempFolder;
using test::WriteBmp;

constexpr uint32_t kRed = 0xC80000;
constexpr uint32_t kBlue = 0x0000C8;

// Left half red, right half blue.
CImage HalvesPicture(int w, int h) {
    CImage img(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelFast(x, y, x < w / 2 ? kRed : kBlue);
    return img;
}

TEST(ProjectModel, AddViewFitsTheFileIntoThePreviewAndCentresIt) {
    TempFolder dir;
    PrintProject project;
    // Four times the preview's width: scale 0.25, black above and below.
    ASSERT_EQ(project.AddView(WriteBmp(dir, "wide.bmp", HalvesPicture(1880, 380)), "wide"), 0);
    ASSERT_EQ(project.viewCount, 1);
    const ViewEntry& v = *project.GetView(0);
    ASSERT_EQ(v.sourceImage.GetWidth(), 470u);
    ASSERT_EQ(v.sourceImage.GetHeight(), 380u);
    EXPECT_EQ(v.fixed_x, 235);
    EXPECT_EQ(v.fixed_y, 190);
    // 1880 x 380 at scale 0.25: 470 x 95 centred, rows 142 .. 237.
    EXPECT_EQ(v.sourceImage.GetPixelFast(100, 10), 0u);
    EXPECT_EQ(v.sourceImage.GetPixelFast(100, 190), kRed);
    EXPECT_EQ(v.sourceImage.GetPixelFast(400, 190), kBlue);
    EXPECT_EQ(v.sourceImage.GetPixelFast(400, 370), 0u);
}

TEST(ProjectModel, AddViewOfAnUnreadableFileLeavesTheProjectUnchanged) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    RecordingMessageSink messages;
    EXPECT_EQ(project.AddView(dir / "missing.bmp", "missing"), 1);
    EXPECT_EQ(project.viewCount, 1);
    EXPECT_EQ(project.views.size(), 1u);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
}

TEST(ProjectModel, ContrastAndBrightnessStepsStopAtTheirLimits) {
    TempFolder dir;
    const std::string file = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    struct Case {
        bool contrast;
        int step;
        int allowed;
    } cases[] = {{true, +1, 6}, {true, -1, 5}, {false, +5, 4}, {false, -5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.contrast ? "contrast " : "brightness ") << c.step);
        PrintProject project;
        ASSERT_EQ(project.AddView(file, "a"), 0);
        ViewEntry& v = *project.GetView(0);
        int taken = 0;
        for (int k = 0; k < 10; ++k) {
            const float contrast = v.contrast;
            const int32_t brightness = v.brightness;
            const CImage before = v.sourceImage;
            if (c.contrast)
                project.StepContrast(0, c.step);
            else
                project.StepBrightness(0, c.step);
            const bool changed = v.contrast != contrast || v.brightness != brightness;
            // An accepted step changes the preview too, a refused one nothing.
            EXPECT_EQ(changed, !v.sourceImage.SameContent(before)) << "step " << k;
            taken += changed;
        }
        EXPECT_EQ(taken, c.allowed);
        EXPECT_TRUE(v.contrast > 0.7f && v.contrast < 1.3f);
        EXPECT_LE(std::abs(v.brightness), 20);
    }
}

TEST(ProjectModel, SwapViewsCarriesEveryValueWithItsFile) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "b.bmp", HalvesPicture(94, 76)), "b"), 0);
    project.mode = kModeFixedPoints;
    project.ZoomView(1, 0.005f);
    project.ShiftView(1, 3, -2);
    project.SetFixedPoint(1, 100, 50);
    project.StepContrast(1, +1);
    project.StepBrightness(1, -5);
    const CImage bSource = project.GetView(1)->sourceImage;

    project.SwapViews(0, 1);
    const ViewEntry& b = *project.GetView(0);
    EXPECT_EQ(b.shortName, "b");
    EXPECT_FLOAT_EQ(b.zoom[1], 1.005f);
    EXPECT_EQ(b.posx[1], 3);
    EXPECT_EQ(b.posy[1], -2);
    EXPECT_EQ(b.fixed_x, 100);
    EXPECT_EQ(b.fixed_y, 50);
    EXPECT_FLOAT_EQ(b.contrast, 1.05f);
    EXPECT_EQ(b.brightness, -5);
    EXPECT_TRUE(b.sourceImage.SameContent(bSource));
    EXPECT_EQ(project.GetView(1)->shortName, "a");
    EXPECT_FLOAT_EQ(project.GetView(1)->zoom[1], 1.0f);
}

TEST(ProjectModel, AlignOnFixedPointsMovesEveryViewOntoViewZerosPointOnce) {
    TempFolder dir;
    const std::string file = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    PrintProject project;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(project.AddView(file, "a"), 0);
    project.mode = kModeFixedPoints;
    project.SetFixedPoint(0, 200, 100);
    project.SetFixedPoint(1, 210, 95);
    project.SetFixedPoint(2, 190, 120);

    project.AlignOnFixedPoints();
    project.AlignOnFixedPoints();  // all points now equal: nothing more moves
    const int expectedX[] = {0, 10, -10};
    const int expectedY[] = {0, -5, 20};
    for (int i = 0; i < 3; ++i) {
        const ViewEntry& v = *project.GetView(i);
        EXPECT_EQ(v.fixed_x, 200);
        EXPECT_EQ(v.fixed_y, 100);
        EXPECT_EQ(v.posx[1], expectedX[i]) << i;
        EXPECT_EQ(v.posy[1], expectedY[i]) << i;
    }

    // The marked point of view 1 is shown where view 0's point is.
    project.transparency = 0.0f;
    project.mode = kModeZone;  // no cross
    const CImage& shown = *project.DisplayOf(1);
    EXPECT_EQ(shown.GetPixelFast(200, 100), project.GetView(1)->sourceImage.GetPixelFast(210, 95));
}

TEST(ProjectModel, FixedPointAndZoneIgnoreOutOfRangeInput) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    // The outermost row and column of the 470 x 380 preview set no fixed point.
    for (auto [x, y] : {std::pair{0, 10}, {469, 10}, {10, 0}, {10, 379}, {-4, 500}})
        project.SetFixedPoint(0, x, y);
    EXPECT_EQ(project.GetView(0)->fixed_x, 235);
    EXPECT_EQ(project.GetView(0)->fixed_y, 190);
    // Every other pixel does, up to the last column but one.
    for (int x : {466, 467, 468}) {
        project.SetFixedPoint(0, x, 378);
        EXPECT_EQ(project.GetView(0)->fixed_x, x);
        EXPECT_EQ(project.GetView(0)->fixed_y, 378);
    }

    project.SetZoneStart(100, 50);
    project.SetZoneEnd(300, 200);
    project.SetZoneEnd(99, 250);  // left of the start
    project.SetZoneEnd(350, 49);  // above the start
    EXPECT_EQ(project.sub, (std::array<int32_t, 4>{100, 50, 300, 200}));
    project.SetZoneEnd(100, 50);  // on the start itself is allowed
    EXPECT_EQ(project.sub, (std::array<int32_t, 4>{100, 50, 100, 50}));

    // Index arguments outside the views are ignored.
    project.ShiftView(5, 1, 1);
    project.RemoveView(-1);
    project.SwapViews(0, 3);
    EXPECT_EQ(project.GetView(1), nullptr);
    EXPECT_EQ(project.DisplayOf(2), nullptr);
    EXPECT_EQ(project.viewCount, 1);
}

TEST(ProjectModel, ResetAdjustmentsClearsTheModesSlotsButKeepsZoom) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    for (int m = 0; m < kModeCount; ++m) {
        project.mode = m;
        project.ShiftView(0, m + 1, m + 2);
        project.RotateView(0, 0.002f);
        project.ZoomView(0, 0.005f);
    }
    project.ResetAdjustments(0, 3);
    const ViewEntry& v = *project.GetView(0);
    EXPECT_EQ(v.posx, (std::array<int32_t, 5>{1, 2, 3, 0, 5}));
    EXPECT_EQ(v.angle[3], 0.0f);
    EXPECT_FLOAT_EQ(v.zoom[3], 1.005f);
    project.ResetAdjustments(0, 0);  // modes 0 to 2 clear slots 1 and 2
    EXPECT_EQ(v.posx, (std::array<int32_t, 5>{1, 0, 0, 0, 5}));
    EXPECT_EQ(v.posy, (std::array<int32_t, 5>{2, 0, 0, 0, 6}));
    EXPECT_EQ(v.angle[0], 0.002f);
    EXPECT_EQ(v.angle[4], 0.002f);
}

TEST(ProjectModel, CropToZoneCutsTheDisplayedPictureAndReloadUndoesIt) {
    TempFolder dir;
    PrintProject project;
    // Fills the preview exactly: red left of x 235, blue from 235.
    ASSERT_EQ(project.AddView(WriteBmp(dir, "h.bmp", HalvesPicture(470, 380)), "h"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "h2.bmp", HalvesPicture(470, 380)), "h2"), 0);
    project.mode = kModeZone;
    project.ShiftView(1, 235, 0);  // view 1 shows its blue half on the left
    project.SetZoneStart(20, 40);
    project.SetZoneEnd(200, 340);
    project.StepBrightness(0, 5);

    project.CropToZone();
    const CImage& red = project.GetView(0)->sourceImage;
    const CImage& blue = project.GetView(1)->sourceImage;
    ASSERT_EQ(red.GetWidth(), 470u);
    ASSERT_EQ(red.GetHeight(), 380u);
    // 180 x 300 scaled by 380 / 300 is 228 wide, centred: columns 121 .. 348.
    EXPECT_EQ(red.GetPixelFast(235, 190), 0xCD0505u);  // red 200 + 5, and 0 + 5 for blue and green
    EXPECT_EQ(blue.GetPixelFast(235, 190), kBlue);
    EXPECT_EQ(red.GetPixelFast(50, 190), 0u);
    EXPECT_EQ(project.GetView(1)->posx[2], 235);  // slots are kept

    project.ReloadViews();
    EXPECT_EQ(project.sub, (std::array<int32_t, 4>{20, 40, 200, 340}));  // the zone stays
    // Uncropped, with the view's brightness shown as the print applies it.
    EXPECT_EQ(red.GetPixelFast(100, 190), 0xCD0505u);
    EXPECT_EQ(blue.GetPixelFast(300, 190), kBlue);
    EXPECT_EQ(project.GetView(0)->brightness, 5);
}

TEST(ProjectModel, RefreshDisplayShiftsMarksAndMixesSafely) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(470, 380)), "a"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "b.bmp", PatternPicture(470, 380)), "b"), 0);
    const CImage& source = project.GetView(1)->sourceImage;

    // Positive shifts move the picture left and up.
    project.mode = kModeCompute;
    project.ShiftView(1, 4, 3);
    const CImage shifted = *project.DisplayOf(1);
    EXPECT_EQ(shifted.GetPixelFast(10, 20), source.GetPixelFast(14, 23));
    EXPECT_EQ(shifted.GetPixelFast(469, 20), 0u);

    // In "Points fixes" the fixed point is marked by a cross of the value 1000.
    project.mode = kModeFixedPoints;
    project.SetFixedPoint(1, 100, 60);
    const CImage& marked = *project.DisplayOf(1);
    for (auto [x, y] : {std::pair{95, 60}, {105, 60}, {100, 55}, {100, 65}})
        EXPECT_EQ(marked.GetPixelFast(x, y), 1000u) << x << "," << y;

    // Transparency mixes with view 0's last picture; before view 0 was ever
    // shown there is nothing of the right size to mix with, and nothing breaks.
    project.mode = kModeZone;
    const CImage unmixed = *project.DisplayOf(1);
    project.transparency = 0.7f;
    EXPECT_TRUE(project.GetView(0)->displayImage.IsEmpty());
    EXPECT_TRUE(project.DisplayOf(1)->SameContent(unmixed));
    project.ShiftView(0, 7, 0);
    project.RefreshDisplay(0);
    EXPECT_FALSE(project.DisplayOf(1)->SameContent(unmixed));
}

TEST(ProjectModel, TheNumberOfViewsIsNotLimited) {
    TempFolder dir;
    PrintProject project;
    // A small preview keeps 300 views cheap.
    project.ResetProject(16, 12);
    const std::string path = WriteBmp(dir, "a.bmp", PatternPicture(32, 24));
    RecordingMessageSink messages;
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(project.AddView(path, "a"), 0) << i;
    EXPECT_EQ(project.viewCount, 300);
    EXPECT_TRUE(messages.messages.empty());
}

// Palette views (grey JPEG, GIF, palette PNG or BMP) and 1-bit views as the
// preview shows them: mixed with view 0 when transparency is on, and never
// black for a white picture.
TEST(ProjectModel, PaletteAndOneBitViewsAreShownAndMixed) {
    TempFolder dir;
    PrintProject project;
    CImage grey(94, 76, 8, 200);   // grey ramp palette: 0xC8C8C8
    CImage bilevel(94, 76, 1, 1);  // white
    CImage colour(94, 76, 8, 3);
    colour.SetPalette({0x000000, 0x112233, 0x445566, 0x0000FF});
    ASSERT_EQ(project.AddView(WriteBmp(dir, "red.bmp", CImage(94, 76, 24, 0xFF0000)), "r"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "grey.bmp", grey), "g"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "white.bmp", bilevel), "w"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "blue.bmp", colour), "b"), 0);
    // 1-bit views come in widened to 8 bits.
    EXPECT_EQ(project.GetView(2)->sourceImage.GetBits(), 8);

    project.mode = kModeZone;
    auto shown = [&project](int index) {
        const CImage& img = *project.DisplayOf(index);
        const uint32_t v = img.GetPixelFast(200, 190);
        return img.GetBits() == 24 ? v : img.GetPalette().at(v);
    };
    EXPECT_EQ(shown(1), 0xC8C8C8u);
    EXPECT_EQ(shown(2), 0xFFFFFFu);
    EXPECT_EQ(shown(3), 0x0000FFu);

    project.transparency = 0.7f;
    project.RefreshDisplay(0);
    // The mix of the views' colours as 24-bit pictures gives the same bytes.
    auto mixed = [](uint32_t colour) {
        CImage expected(4, 4, 24, colour);
        expected.CopyMixe(CImage(4, 4, 24, 0xFF0000), 0.7f);
        return expected.GetPixelFast(1, 1);
    };
    EXPECT_EQ(shown(1), mixed(0xC8C8C8));
    EXPECT_EQ(shown(2), mixed(0xFFFFFF));
    EXPECT_EQ(shown(3), mixed(0x0000FF));
    EXPECT_NE(shown(3), 0x0000FFu);
}

}  // namespace
}  // namespace pelorin
