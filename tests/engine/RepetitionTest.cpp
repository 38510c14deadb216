// Endless-scroll frames and mosaics.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImageFile.h"
#include "PrintProject.h"
#include "Repetition.h"
#include "UserMessages.h"
#include "WorkFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Column x of the picture carries x in its blue and green bytes, so shifts show.
CImage Columns(int w, int h) {
    // Widths here stay below 65536, so each pixel's value is exactly its column index and a single
    // read tells where a column went.
    CImage img(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelFast(x, y, uint32_t(x & 0xFFFF));
    return img;
}

// Frame i moves right by i x width / count, truncated: 100 wide in 3 frames gives 0, 33 and 66.
// The checks read row 1. Source column 0 must land at the shift, and frame column 0 shows source
// column width - shift, which the modulo turns back into 0 for frame 0.
TEST(ScrollFrames, ShiftRightByAFractionOfTheWidthWithWrapAround) {
    struct Case {
        int width, count;
        std::vector<int> shifts;  // how far right frame i moves
    } cases[] = {
        {800, 8, {0, 100, 200, 300, 400, 500, 600, 700}},
        {100, 3, {0, 33, 66}},
    };
    const std::string source = WorkPath("scroll-source.bmp");
    for (const Case& c : cases) {
        // The source is rewritten for each case because the widths differ; every frame of a case
        // overwrites the same target.
        ASSERT_TRUE(Columns(c.width, 3).Save(source));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(-ScrollShift(c.width, c.count, i), c.shifts[i]);
            const std::string target = WorkPath("frame.bmp");
            ASSERT_TRUE(MakeScrollFrame(source, c.count, target, i));
            CImage frame;
            ASSERT_TRUE(LoadImageFile(target, frame));
            // Column 0 of the source is now at the shift; the right part wrapped left.
            EXPECT_EQ(frame.GetPixelFast(c.shifts[i], 1), 0u);
            EXPECT_EQ(frame.GetPixelFast(0, 1), uint32_t((c.width - c.shifts[i]) % c.width));
        }
    }
    // A source that cannot be read and a frame count of zero both make MakeScrollFrame fail.
    EXPECT_FALSE(MakeScrollFrame(WorkPath("no-such-file.bmp"), 8, WorkPath("frame.bmp"), 1));
    EXPECT_FALSE(MakeScrollFrame(source, 0, WorkPath("frame.bmp"), 0));
}

// In every case the canvas is 600 wide, and its height is 600 x preview height / preview width,
// truncated: 486 for 466 x 378, 485 for 470 x 380. The tiles fill the width or the height,
// whichever the picture's proportion reaches first, and half the spare space becomes the offset.
// For 1200 x 800 tiled 2 x 2, tiles are 300 x 200, so 400 rows of tiles leave (486 - 400) / 2 = 43
// above. The scale is the tile width plus one over the picture width.
TEST(Mosaic, LayoutTouchesOneAxisAndCentresTheOther) {
    struct Case {
        int w, h, across, down, pw, ph;
        MosaicLayout expected;
    } cases[] = {
        // 1200 x 800 tiled 2 x 2 in a 466 x 378 preview: relatively wider (1.217).
        {1200, 800, 2, 2, 466, 378, {486, 300, 200, 0, 43, 301.0 / 1200}},
        // A tall picture: full height, centred across.
        {500, 1000, 1, 1, 470, 380, {485, 242, 485, 179, 0, 243.0 / 500}},
        {800, 600, 3, 1, 470, 380, {485, 200, 150, 0, 167, 201.0 / 800}},
    };
    for (const Case& c : cases) {
        const MosaicLayout m = ComputeMosaicLayout(c.w, c.h, c.across, c.down, c.pw, c.ph);
        EXPECT_EQ(m.canvasHeight, c.expected.canvasHeight);
        EXPECT_EQ(m.tileWidth, c.expected.tileWidth);
        EXPECT_EQ(m.tileHeight, c.expected.tileHeight);
        EXPECT_EQ(m.xOffset, c.expected.xOffset);
        EXPECT_EQ(m.yOffset, c.expected.yOffset);
        EXPECT_DOUBLE_EQ(m.scale, c.expected.scale);
    }
}

TEST(Mosaic, TilesAreCopiesOnABlackCanvas) {
    CImage canvas;
    // This is the layout of the first case above: rows 0 to 42 and from 443 down are black bands,
    // and the source's grey fills each 300 x 200 tile.
    ASSERT_TRUE(BuildMosaic(CImage(1200, 800, 24, 0x808080), 2, 2, 466, 378, canvas));
    ASSERT_EQ(canvas.GetWidth(), 600u);
    ASSERT_EQ(canvas.GetHeight(), 486u);
    EXPECT_EQ(canvas.GetPixelFast(300, 42), 0u);          // band above the mosaic
    EXPECT_EQ(canvas.GetPixelFast(300, 43 + 400), 0u);    // band below
    EXPECT_EQ(canvas.GetPixelFast(10, 100), 0x808080u);   // inside tile (0, 0)
    EXPECT_EQ(canvas.GetPixelFast(590, 400), 0x808080u);  // inside tile (1, 1)
    EXPECT_FALSE(BuildMosaic(CImage(10, 10, 24), 0, 1, 470, 380, canvas));
}

class RepetitionProject : public testing::Test {
  protected:
    // Writes a w x h picture of one colour into the work folder and returns its path, ready for
    // AddView.
    std::string View(const std::string& name, uint32_t colour, int w = 300, int h = 200) {
        const std::string path = WorkPath(name);
        EXPECT_TRUE(CImage(w, h, 24, colour).Save(path));
        return path;
    }
    PrintProject project;
};

TEST_F(RepetitionProject, ComputeRepetitionOfAnUnreadableViewWritesNothing) {
    ASSERT_EQ(project.AddView(View("gone.bmp", 0x123456), "gone"), 0);
    // The file is removed after AddView succeeded, so the view stays in the project but its file
    // can no longer be read.
    fs::remove(project.views[0].path);
    const std::string target = WorkPath("mosaic-unwritten.bmp");
    RecordingMessageSink messages;
    EXPECT_FALSE(ComputeRepetition(project, 0, 2, 2, target));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(RepetitionProject, ApplyMakesOneFramePerCountAndRepeatsTheLastView) {
    ASSERT_EQ(project.AddView(View("first.bmp", 0x0000FF), "first"), 0);
    ASSERT_EQ(project.AddView(View("second.bmp", 0x00FF00), "second"), 0);
    std::vector<int> reported;
    // Frame i shows view i while the project has one, and after that the last view again. The
    // callback receives 0 to 4 in order, and the five frame files replace the project's views,
    // each 600 wide.
    const auto frames = ApplyRepetition(
        project, 1, 1, 5, [&](int index, const std::string&) { reported.push_back(index); });
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(project.viewCount, 5);
    const uint32_t expected[] = {0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(frames[i], MosaicFramePath(i));
        EXPECT_EQ(project.views[i].path, MosaicFramePath(i));
        CImage frame;
        ASSERT_TRUE(LoadImageFile(frames[i], frame));
        EXPECT_EQ(frame.GetWidth(), 600u);
        EXPECT_EQ(frame.GetPixelFast(300, frame.GetHeight() / 2), expected[i]);
    }
    // Applying again reads the frames it overwrites: every mosaic is made first.
    ApplyRepetition(project, 2, 1, 5);
    CImage again;
    ASSERT_TRUE(LoadImageFile(MosaicFramePath(4), again));
    // With 2 tiles across each tile is 300 wide, so x = 150 falls in the first tile. It must show
    // the green that frame 4's file held before this run.
    EXPECT_EQ(again.GetPixelFast(150, again.GetHeight() / 2), 0x00FF00u);
}

TEST_F(RepetitionProject, CreateReplacesTheViewsByScrollFrames) {
    ASSERT_EQ(project.AddView(View("other.bmp", 0x111111), "other"), 0);
    const std::string source = WorkPath("columns.bmp");
    ASSERT_TRUE(Columns(400, 50).Save(source));
    ASSERT_EQ(project.AddView(source, "columns"), 0);
    // Frames are made from view 1, the 400-wide columns picture, in 4 steps of 100. Frame 3 moves
    // right by 300, so source column 0 appears at x = 300, and the mode returns to 0.
    const auto frames = CreateRepetitionSource(project, 1, 4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(project.viewCount, 4);
    EXPECT_EQ(project.mode, 0);
    CImage last;
    ASSERT_TRUE(LoadImageFile(ScrollFramePath(3), last));
    EXPECT_EQ(last.GetPixelFast(300, 0), 0u);  // moved right by 300

    // The source may itself be one of the frames being rewritten: frame 1
    // (moved by 100) is read once, before frame 1 is overwritten.
    const auto again = CreateRepetitionSource(project, 1, 4);
    ASSERT_EQ(again.size(), 4u);
    CImage frame;
    ASSERT_TRUE(LoadImageFile(ScrollFramePath(3), frame));
    // Frame 1 already sits 100 to the right, and frame 3 of the new run adds 300. The total of 400
    // equals the width, so every column is back where it began: x = 10 reads 10.
    EXPECT_EQ(frame.GetPixelFast(10, 0), 10u);  // moved by 100 + 300, all the way round

    // An unreadable source leaves the views as they are.
    fs::remove(ScrollFramePath(0));
    RecordingMessageSink messages;
    // With frame 0's file gone the run fails before touching the views: one message, and the four
    // views stay.
    EXPECT_TRUE(CreateRepetitionSource(project, 0, 4).empty());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
    EXPECT_EQ(project.viewCount, 4);
}

// A run that cannot be made keeps every view and says why; frames listed by
// their short names otherwise.
TEST_F(RepetitionProject, RunThatCannotBeMadeKeepsTheProject) {
    struct Case {
        const char* what;
        bool create;
        int count, across;
        bool blockFrame;  // a folder where frame 1 should be written
        std::string message;
    };
    // These are the paths frame 1 would be written to; a folder made there makes that write fail.
    const std::string blocked = ScrollFramePath(1);
    const std::string blockedMosaic = MosaicFramePath(1);
    const Case cases[] = {
        {"Create, nb img 0", true, 0, 1, false, kNoFramesMessage},
        {"Appliquer, nb img 0", false, 0, 1, false, kNoFramesMessage},
        {"Appliquer, no tiles across", false, 3, 0, false, kNoTilesMessage},
        {"Create, frame not writable", true, 3, 1, true, "Unable to create file\n" + blocked},
        {"Appliquer, frame not writable", false, 3, 1, true,
         "Unable to create file\n" + blockedMosaic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.ResetProject();
        ASSERT_EQ(project.AddView(View("keep0.bmp", 0x0000FF), "keep0"), 0);
        ASSERT_EQ(project.AddView(View("keep1.bmp", 0x00FF00), "keep1"), 0);
        // View 1 gets a shift here so the checks below can see that a failed run keeps its
        // adjustments as well as the views.
        project.ShiftView(1, 3, 4);
        if (c.blockFrame) {
            fs::remove_all(c.create ? blocked : blockedMosaic);
            fs::create_directory(c.create ? blocked : blockedMosaic);
        }
        RecordingMessageSink messages;
        const auto frames = c.create ? CreateRepetitionSource(project, 1, c.count)
                                     : ApplyRepetition(project, c.across, 1, c.count);
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
        ASSERT_EQ(project.viewCount, 2);
        EXPECT_EQ(project.views[0].shortName, "keep0");
        EXPECT_EQ(project.views[1].shortName, "keep1");
        EXPECT_EQ(project.views[1].posx[0], 3);
        // The blocking folder is removed so later cases, and the run at the end, can write frame
        // 1.
        if (c.blockFrame)
            fs::remove_all(c.create ? blocked : blockedMosaic);
    }

    // Run: the frames are named by their file names.
    std::vector<std::string> listed;
    ApplyRepetition(project, 1, 1, 2,
                    [&](int, const std::string& name) { listed.push_back(name); });
    // For two frames of one tile across, the callback gets each frame's file name, which also
    // becomes that view's short name.
    EXPECT_EQ(listed, (std::vector<std::string>{"res_infini0.bmp", "res_infini1.bmp"}));
    EXPECT_EQ(project.views[1].shortName, "res_infini1.bmp");
}

}  // namespace
}  // namespace pelorin
