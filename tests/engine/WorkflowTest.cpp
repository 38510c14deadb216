// The workflow's steps and the replay of a loaded project's saved mode.
#include <gtest/gtest.h>

#include <fstream>

#include "PrintProject.h"
#include "ProjectFixtures.h"
#include "UserMessages.h"
#include "Workflow.h"

namespace pelorin {
namespace {

using test::PatternPicture;
using test::TempFolder;
using test::WriteBmp;

// Two views of 94 x 76 (fitted x5), fixed points 5 apart in x.
std::string ProjectText(const std::string& a, const std::string& b, int mode,
                        const std::string& zone) {
    return "Title: p.pip\nsub " + zone + "\nmode " + std::to_string(mode) +
           "\ndim 14.000000 10.000000\nlens 62.400002\nflip 1\n"
           "name " +
           a +
           "\nfixed_x 200\nfixed_y 100\n"
           "name " +
           b + "\nposx 0 0 1 0 0\nfixed_x 205\nfixed_y 97\n";
}

struct Loaded {
    PrintProject project;
    PrintSettings settings;
    ProjectLoadResult load;
    ReplayOutcome replay;
};

void LoadAndReplay(const std::string& path, Loaded& out) {
    out.load = out.project.LoadProject(path, out.settings);
    if (out.load.complete)
        out.replay = ReplaySavedMode(out.project, out.settings, out.load.savedMode, nullptr);
}

TEST(Workflow, LoadingReplaysTheSavedMode) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    PrintProject fresh;
    ASSERT_EQ(fresh.AddView(b, "b"), 0);
    const CImage uncropped = fresh.views[0].sourceImage;

    struct Case {
        const char* what;
        int savedMode;
        std::string zone;
        int mode;
        bool cropped;
    } cases[] = {
        {"saved in mode 2: aligned, not cropped", 2, "10 20 410 320", 2, false},
        {"saved in mode 3: cropped", 3, "10 20 410 320", 3, true},
        {"saved in mode 3 without a zone: stays in mode 2", 3, "0 0 0 0", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "p.pip", std::ios::binary) << ProjectText(a, b, c.savedMode, c.zone);
        Loaded l;
        LoadAndReplay(dir / "p.pip", l);
        ASSERT_TRUE(l.load.complete);
        EXPECT_EQ(l.load.savedMode, c.savedMode);
        EXPECT_EQ(l.project.mode, c.mode);
        EXPECT_FALSE(l.replay.interleaveRan);
        const ViewEntry& v = l.project.views[1];
        EXPECT_EQ(v.posx[1], 5);  // moved onto view 0's fixed point
        EXPECT_EQ(v.posy[1], -3);
        EXPECT_EQ(v.posx[2], 1);  // the saved slots stay
        EXPECT_EQ(v.fixed_x, 200);
        EXPECT_EQ(v.sourceImage.SameContent(uncropped), !c.cropped);
    }
}

TEST(Workflow, ProjectWithAMissingSecondViewIsNotReplayed) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    std::ofstream(dir / "p.pip", std::ios::binary)
        << ProjectText(a, dir / "missing.bmp", 3, "10 20 410 320");
    RecordingMessageSink messages;
    Loaded l;
    LoadAndReplay(dir / "p.pip", l);
    EXPECT_TRUE(l.load.headerRead);
    EXPECT_FALSE(l.load.complete);
    EXPECT_EQ(l.project.viewCount, 1);
    EXPECT_EQ(l.project.mode, kModeLoading);
    EXPECT_EQ(l.replay.stepsRun, 0);
}

TEST(Workflow, ReplayOfAComputedProjectComputesAndNeverPrints) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    for (int saved : {4, 9}) {
        SCOPED_TRACE(saved);
        std::ofstream(dir / "p.pip", std::ios::binary) << ProjectText(a, b, saved, "10 20 410 320");
        Loaded l;
        LoadAndReplay(dir / "p.pip", l);
        EXPECT_EQ(l.replay.stepsRun, 4);
        EXPECT_EQ(l.project.mode, kModePrint);
        EXPECT_TRUE(l.replay.interleaveRan);
        EXPECT_TRUE(l.replay.interleave.computed);
        EXPECT_FALSE(l.project.resultImage.IsEmpty());
        EXPECT_TRUE(l.settings.fixedWidth && l.settings.fixedHeight);
    }
}

TEST(Workflow, StepForwardFollowsTheModes) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    StepOutcome out = StepForward(project, settings, nullptr);  // no views: nothing
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModeLoading);

    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    out = StepForward(project, settings, nullptr);
    EXPECT_TRUE(out.modeChanged && out.selectFirstView);
    EXPECT_EQ(project.mode, kModeFixedPoints);
    StepForward(project, settings, nullptr);
    EXPECT_EQ(project.mode, kModeZone);

    // No zone yet: the sizes are fixed and accepted, the mode stays.
    settings.fixedHeight = false;
    settings.printWidthCm = 20.0f;
    settings.printHeightCm = 12.0f;
    out = StepForward(project, settings, nullptr);
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModeZone);
    EXPECT_TRUE(settings.fixedWidth && settings.fixedHeight);
    EXPECT_EQ(settings.acceptedWidthCm, 20.0f);
    EXPECT_EQ(settings.acceptedHeightCm, 12.0f);

    project.mode = kModePrint;
    out = StepForward(project, settings, nullptr);
    EXPECT_TRUE(out.printRequested);
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModePrint);
}

TEST(Workflow, StepBackUndoesTheModesWork) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    const CImage uncropped = project.views[0].sourceImage;
    ViewEntry& v = project.views[0];

    // "back" in mode 0 stays there but clears slots 1 and 2.
    v.posx = {1, 2, 3, 4, 5};
    v.angle = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    StepBack(project, settings);
    EXPECT_EQ(project.mode, kModeLoading);
    EXPECT_EQ(v.posx, (std::array<int32_t, 5>{1, 0, 0, 4, 5}));
    EXPECT_EQ(v.angle[2], 0.0f);

    // From "Calcul": the views come back uncropped, the zone is cleared, slot 3 too.
    project.mode = kModeZone;
    project.sub = {10, 20, 410, 320};
    StepForward(project, settings, nullptr);
    ASSERT_EQ(project.mode, kModeCompute);
    ASSERT_FALSE(v.sourceImage.SameContent(uncropped));
    StepBack(project, settings);
    EXPECT_EQ(project.mode, kModeZone);
    EXPECT_TRUE(v.sourceImage.SameContent(uncropped));
    EXPECT_EQ(project.sub, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(v.posx[3], 0);

    // From "Selection zone" and "Impression" the accepted print size returns.
    for (int from : {kModeZone, kModePrint}) {
        project.mode = from;
        settings.acceptedWidthCm = 14.0f;
        settings.acceptedHeightCm = 10.0f;
        settings.printWidthCm = 30.0f;
        settings.printHeightCm = 21.0f;
        StepBack(project, settings);
        EXPECT_EQ(project.mode, from - 1);
        EXPECT_EQ(settings.printWidthCm, 14.0f);
        EXPECT_EQ(settings.printHeightCm, 10.0f);
    }
}

}  // namespace
}  // namespace pelorin
