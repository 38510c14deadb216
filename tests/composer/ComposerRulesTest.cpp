// The composer's arithmetic: slider mappings, the preview slider's sequence
// frames, the image area, tool transitions and the exported project.
#include <gtest/gtest.h>

#include "ComposerRules.h"
#include "ViewProject.h"

namespace pelorin {
namespace {

// The slider runs 0 to 100. The expected frames match ceil(position * views / 100) - 1, with
// position 0 giving frame 0. For example, 67 with three views gives 2.01, which becomes 2.
TEST(ComposerRules, PreviewSliderSnapsToTheViewsOfASequence) {
    // Ten views: 0..10 show frame 0, 11..20 frame 1, ..., 91..100 frame 9,
    // each with the camera of that view.
    for (int position = 0; position <= 100; ++position) {
        // Position 55 gives (55 - 1) / 10 = 5, and the camera then sits at 50.
        const int expected = position == 0 ? 0 : (position - 1) / 10;
        const PreviewStop stop = PreviewStopForSlider(position, true, 10);
        EXPECT_EQ(stop.frame, expected) << position;
        EXPECT_FLOAT_EQ(stop.position, expected * 10.0f) << position;
    }
    // Three views: the camera of view k is at 100 * k / 3.
    EXPECT_EQ(PreviewStopForSlider(67, true, 3).frame, 2);
    EXPECT_FLOAT_EQ(PreviewStopForSlider(67, true, 3).position, 200.0f / 3.0f);
    // Outside sequence mode (or without views) the camera follows the slider.
    for (bool sequence : {false, true}) {
        // A slider outside sequence mode, and a sequence with no views, both give frame -1,
        // meaning no frame is shown.
        const PreviewStop stop = PreviewStopForSlider(37, sequence, sequence ? 0 : 10);
        EXPECT_EQ(stop.frame, -1);
        EXPECT_FLOAT_EQ(stop.position, 37.0f);
    }
}

TEST(ComposerRules, SliderMappings) {
    // Tolerance steps by 2.56 per slider unit. Ground size runs 1 to 11 and ground count 1 to 21
    // over 0 to 100.
    EXPECT_EQ(ToleranceFromSetting(0), 0);
    EXPECT_EQ(ToleranceFromSetting(50), 128);
    EXPECT_EQ(ToleranceFromSetting(100), 256);
    EXPECT_EQ(GroundSizeFromSlider(0), 1);
    EXPECT_EQ(GroundSizeFromSlider(100), 11);
    EXPECT_EQ(GroundCountFromSlider(0), 1);
    EXPECT_EQ(GroundCountFromSlider(100), 21);
    EXPECT_EQ(TransparencySliderFromValue(0), 0);
    EXPECT_EQ(TransparencySliderFromValue(127), 49);
    EXPECT_EQ(TransparencySliderFromValue(252), 98);
    // With a maximum of 23, slider 50 gives 11 (half, rounded down) and slider 100 gives the full
    // 23.
    EXPECT_EQ(PenSizeFromSlider(50, 23), 11);
    EXPECT_EQ(PenSizeFromSlider(100, 23), 23);
}

// The 512 x 512 area is centred in the view. Width 618 gives (618 - 512) / 2 = 53, so columns 53
// to 564 lie inside. Height 488 gives (488 - 512) / 2 = -12, so view row 0 is area row 12.
TEST(ComposerRules, ImageAreaIsCentredInTheView) {
    // A 618 x 488 view: the area starts 53 pixels in and 12 pixels above the top.
    EXPECT_EQ(ImageAreaPoint(53, 0, 618, 488).u, 0);
    EXPECT_EQ(ImageAreaPoint(53, 0, 618, 488).v, 12);
    EXPECT_TRUE(ImageAreaPoint(53, 0, 618, 488).inside);
    EXPECT_FALSE(ImageAreaPoint(52, 100, 618, 488).inside);
    EXPECT_TRUE(ImageAreaPoint(564, 100, 618, 488).inside);
    EXPECT_FALSE(ImageAreaPoint(565, 100, 618, 488).inside);
    // View row 500 plus 12 is area row 512, one past the last row.
    EXPECT_FALSE(ImageAreaPoint(100, 500, 618, 488).inside);  // v = 512
}

// The rectangle is 240 x 200, spanning x 350 to 590 and y 150 to 350 from the bottom. The cases
// show both of its edges are excluded: 350 and 590 fall outside, while 351 and 589 fall inside.
TEST(ComposerRules, PlanPreviewRectangle) {
    // 0.4 of 600 x 500 from (350, 150) measured from the bottom.
    EXPECT_TRUE(InPlanPreview(351, 500 - 151, 600, 500));
    EXPECT_FALSE(InPlanPreview(350, 500 - 151, 600, 500));
    EXPECT_FALSE(InPlanPreview(590, 500 - 151, 600, 500));
    EXPECT_FALSE(InPlanPreview(400, 500 - 350, 600, 500));
    EXPECT_TRUE(InPlanPreview(589, 500 - 349, 600, 500));
}

// A right press switches to panning and a right release restores the tool. After a pick the tool
// becomes TOOL_NONE, not the remembered one, and the remembered tool is cleared.
TEST(ComposerRules, ToolTransitions) {
    ToolState s;
    s.Choose(TOOL_PEN);
    EXPECT_EQ(s.tool, TOOL_PEN);
    s.RightDown();
    EXPECT_EQ(s.tool, TOOL_PAN);
    s.RightUp();
    EXPECT_EQ(s.tool, TOOL_PEN);
    s.Choose(TOOL_PICK);
    EXPECT_EQ(s.previousTool, TOOL_PEN);
    s.PickDone();
    EXPECT_EQ(s.tool, TOOL_NONE);
    EXPECT_EQ(s.previousTool, TOOL_NONE);
    s.Choose(TOOL_ERASER);
    s.LeftDoubleClick();
    EXPECT_EQ(s.tool, TOOL_TOLERANCE);
    EXPECT_EQ(s.previousTool, TOOL_NONE);
    s.RightDoubleClick();
    EXPECT_EQ(s.tool, TOOL_NONE);
}

// The index and ".bmp" are always appended, even to a base that already ends in .bmp. Four views
// put the camera at 100 * i / 4.
TEST(ViewProject, FileNamesAndCameraPositions) {
    EXPECT_EQ(ViewFileName("/out/scene", 0), "/out/scene0.bmp");
    EXPECT_EQ(ViewFileName("/out/scene.bmp", 12), "/out/scene.bmp12.bmp");
    // Camera parameter 0.1 * position - 5: -5, -2.5, 0, 2.5 for four views.
    const float expected[] = {0.0f, 25.0f, 50.0f, 75.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(ViewPreviewPosition(i, 4), expected[i]);
}

// Each view gets a fixed block of lines whose fixed_x is the pair's second member. An empty list
// gives only the header.
TEST(ViewProject, ProjectText) {
    const std::string text = ComposeViewProject({{"/o/s0.bmp", 0}, {"/o/s1.bmp", -3}});
    EXPECT_EQ(text,
              "Title: test\nsub 0 0 0 0\nmode 2\ndim 14 10\nlens 62.4\nflip 1\n"
              "name /o/s0.bmp\nposx 0 0 0 0 0\nposy 0 0 0 0 0\nangle 0 0 0 0 0\n"
              "zoom 1 1 1 1 1\nfixed_x 0\nfixed_y 0\n"
              "name /o/s1.bmp\nposx 0 0 0 0 0\nposy 0 0 0 0 0\nangle 0 0 0 0 0\n"
              "zoom 1 1 1 1 1\nfixed_x -3\nfixed_y 0\n");
    EXPECT_EQ(ComposeViewProject({}),
              "Title: test\nsub 0 0 0 0\nmode 2\ndim 14 10\nlens 62.4\nflip 1\n");
    // The main window's print size goes back with the views.
    EXPECT_EQ(ComposeViewProject({}, 20.0f, 15.5f),
              "Title: test\nsub 0 0 0 0\nmode 2\ndim 20 15.5\nlens 62.4\nflip 1\n");
}

}  // namespace

// Width and height must each be whole numbers from 16 to 8192, separated by x or X, with spaces
// allowed around them. On failure the {1, 2} passed in stays as it was.
TEST(ComposerRules, ViewSizeIsTwoWholeNumbersInRange) {
    const struct {
        const char* text;
        bool ok;
        PixelSize size;
    } cases[] = {
        {"1654 x 1310", true, {1654, 1310}},
        {"640x480", true, {640, 480}},
        {" 16 X 8192 ", true, {16, 8192}},
        {"15 x 100", false, {}},
        {"100 x 8193", false, {}},
        {"640", false, {}},
        {"abc x 10", false, {}},
        {"640 x 480 x 3", false, {}},
        {"-640 x 480", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        PixelSize size{1, 2};
        EXPECT_EQ(ParseViewSize(c.text, size), c.ok) << c.text;
        EXPECT_EQ(size, c.ok ? c.size : (PixelSize{1, 2})) << c.text;
    }
    EXPECT_EQ(FormatViewSize({1654, 1310}), "1654 x 1310");
}

}  // namespace pelorin
