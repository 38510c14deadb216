// The workflow's steps and the replay of a loaded project's saved mode.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ImageFile.h"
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
    // The fixed points are (200, 100) for a and (205, 97) for b, so aligning puts 205 - 200 = 5
    // and 97 - 100 = -3 into slot 1 of view b. b's posx line sets slot 2 to 1, and mode and sub
    // carry the saved mode and zone.
    return "Title: p.pip\nsub " + zone + "\nmode " + std::to_string(mode) +
           "\ndim 14.000000 10.000000\nlens 62.400002\nflip 1\n"
           "name " +
           a +
           "\nfixed_x 200\nfixed_y 100\n"
           "name " +
           b + "\nposx 0 0 1 0 0\nfixed_x 205\nfixed_y 97\n";
}

// Holds one load and replay, together with the project and settings it fills.
struct Loaded {
    PrintProject project;
    PrintSettings settings;
    ProjectLoadResult load;
    ReplayOutcome replay;
};

// The load and replay parts of the result are copied out so each test can check them after the
// call.
void LoadAndReplay(const std::string& path, Loaded& out) {
    const ProjectReplayResult r = LoadAndReplayProject(out.project, out.settings, path);
    out.load = r.load;
    out.replay = r.replay;
}

TEST(Workflow, LoadingReplaysTheSavedMode) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    PrintProject fresh;
    ASSERT_EQ(fresh.AddView(b, "b"), 0);
    // This is b's fitted picture as AddView makes it: a replayed view equals it exactly when the
    // replay did not crop.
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
    // A project saved in mode 3 with an all-zero zone is replayed only up to mode 2, where nothing
    // is cropped, and mode 2 aligns without cropping. No case reaches the computation.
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
        // Once aligned, view b takes view a's fixed point, 200 in x.
        EXPECT_EQ(v.fixed_x, 200);
        EXPECT_EQ(l.project.SourceOf(1)->SameContent(uncropped), !c.cropped);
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
    // The header is read but b's file is missing, so the load is incomplete and only view a is in
    // the project. The replay runs no step, and the project stays in the loading mode.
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
    // Saved modes 4 and 9 both replay four steps and end in the print mode, with the interleave
    // computed, a result picture, and both print sizes marked fixed.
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

TEST(Workflow, LoadAndReplayTakesTheCallersValuesAndStopsWhereAsked) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    // Saved in "Impression" without a zone.
    std::ofstream(dir / "p.pip", std::ios::binary) << ProjectText(a, b, 4, "0 0 0 0");
    struct Case {
        const char* what;
        int maxMode;
        bool zoneAfterLoad;
        int mode;
        bool computed;
    } cases[] = {
        {"no zone: the replay stays in mode 2", kModePrint, false, kModeZone, false},
        {"a zone given after reading: computed", kModePrint, true, kModePrint, true},
        {"stopped at Calcul", kModeCompute, true, kModeCompute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintProject project;
        PrintSettings settings;
        std::vector<std::string> order;
        // The file is saved in mode 4 with no zone. maxMode caps the replay, and onViewAdded sees
        // each view as it is read. afterLoad runs once the file is read and before any step, with
        // the project still loading, and may change it: here it gives the zone that lets the
        // replay compute. runComputation is handed the replay, and calls it here.
        ProjectReplayOptions options;
        options.maxMode = c.maxMode;
        options.onViewAdded = [&](int i, const std::string& name) {
            order.push_back(std::to_string(i) + name);
        };
        options.afterLoad = [&](const ProjectLoadResult& load) {
            EXPECT_TRUE(load.complete);
            EXPECT_EQ(project.mode, kModeLoading);  // nothing replayed yet
            order.push_back("loaded");
            if (c.zoneAfterLoad)
                project.sub = {0, 0, 470, 380};
        };
        int computations = 0;
        options.runComputation = [&](const std::function<void()>& replay) {
            ++computations;
            replay();
        };
        const ProjectReplayResult r =
            LoadAndReplayProject(project, settings, dir / "p.pip", options);
        EXPECT_EQ(order, (std::vector<std::string>{"0a.bmp", "1b.bmp", "loaded"}));
        // replayed and Succeeded hold even when the missing zone stops the replay at mode 2.
        EXPECT_TRUE(r.replayed);
        EXPECT_TRUE(r.Succeeded());
        EXPECT_EQ(project.mode, c.mode);
        EXPECT_EQ(r.replay.interleaveRan, c.computed);
        // Handed over whenever the replay may reach the computation.
        EXPECT_EQ(computations, c.maxMode == kModePrint ? 1 : 0);
    }

    RecordingMessageSink messages;
    PrintProject project;
    PrintSettings settings;
    ProjectReplayOptions report;
    // With reportUnreadable set, a missing file gives one message naming it, and the result
    // reports Unreadable with nothing replayed.
    report.reportUnreadable = true;
    const ProjectReplayResult missing =
        LoadAndReplayProject(project, settings, dir / "none.pip", report);
    EXPECT_TRUE(missing.Unreadable());
    EXPECT_FALSE(missing.replayed);
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Unable to read the project " + (dir / "none.pip")}));
}

TEST(Workflow, ReplayAndComputationDecodeEachViewFileOnce) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    struct Case {
        const char* what;
        int savedMode;
        bool showView0;  // the window shows the current view after the replay
        uint64_t decodings;
    } cases[] = {
        // The computation reads each file once; the window then shows the result.
        {"saved in Impression: computed", 4, false, 2},
        // Aligned and cropped without a decoding; the window shows view 0.
        {"saved in Calcul, view 0 shown", 3, true, 1},
        {"saved in Chargement, nothing shown", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "p.pip", std::ios::binary)
            << ProjectText(a, b, c.savedMode, "10 20 410 320");
        PrintProject project;
        PrintSettings settings;
        // The counter is read before and after, so the difference counts only decodings from this
        // load, replay and display.
        const uint64_t before = ImageDecodeCount();
        const ProjectReplayResult r = LoadAndReplayProject(project, settings, dir / "p.pip");
        ASSERT_TRUE(r.Succeeded());
        // In the Calcul case the replay itself decodes nothing; its one decoding comes from
        // showing view 0 here.
        if (c.showView0)
            project.DisplayOf(0);
        EXPECT_EQ(ImageDecodeCount() - before, c.decodings);
    }
}

TEST(Workflow, ViewsReadFromAProjectShowWhatTheyShowedWhenDecodedAtOnce) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(120, 50));
    for (int saved : {0, 1, 2, 3}) {
        SCOPED_TRACE(saved);
        // Slots 1 and 2 shifted, turned and zoomed: the crop follows them.
        std::string text = ProjectText(a, b, saved, "10 20 410 320");
        // As with the posx line, these lines follow b's entry and so set view b's five slots.
        text += "angle 0 0.05 0.02 0 0\nzoom 1 1.2 0.9 1 1\n";
        std::ofstream(dir / "p.pip", std::ios::binary) << text;
        Loaded lazy;
        LoadAndReplay(dir / "p.pip", lazy);
        // The same project with every view decoded and fitted at once, as
        // "+" adds views, stepped through the same modes.
        PrintProject eager;
        ASSERT_EQ(eager.AddView(a, "a"), 0);
        ASSERT_EQ(eager.AddView(b, "b"), 0);
        // Only the user's values are copied from the lazy project, whose slots already hold the
        // aligned shift, so eager matches without running the alignment.
        for (int i = 0; i < 2; ++i) {
            ViewEntry& to = eager.views[static_cast<size_t>(i)];
            const ViewEntry& from = lazy.project.views[static_cast<size_t>(i)];
            to.posx = from.posx, to.posy = from.posy, to.angle = from.angle, to.zoom = from.zoom;
            to.fixed_x = from.fixed_x, to.fixed_y = from.fixed_y;
        }
        eager.sub = {10, 20, 410, 320};
        // The lazy project is already replayed: its values are the aligned ones.
        eager.mode = lazy.project.mode;
        // For the crop, eager is put in kModeZone for CropToZone and then set to kModeCompute, the
        // mode the lazy replay reached.
        if (lazy.project.mode == kModeCompute) {
            eager.mode = kModeZone;
            eager.CropToZone();
            eager.mode = kModeCompute;
        }
        // The stored picture widths, the cropped sources and the displayed pictures must all match
        // byte for byte.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lazy.project.views[static_cast<size_t>(i)].pictureWidth,
                      eager.views[static_cast<size_t>(i)].pictureWidth);
            EXPECT_TRUE(lazy.project.SourceOf(i)->SameContent(*eager.SourceOf(i))) << i;
            EXPECT_TRUE(lazy.project.DisplayOf(i)->SameContent(*eager.DisplayOf(i))) << i;
        }
    }
}

TEST(Workflow, StepForwardFollowsTheModes) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    // With no views StepForward changes nothing, and the mode stays kModeLoading.
    StepOutcome out = StepForward(project, settings, nullptr);  // no views: nothing
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModeLoading);

    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    out = StepForward(project, settings, nullptr);
    // With one view, each step moves one mode on: from loading to fixed points, which also asks to
    // select the first view, then to the zone mode.
    EXPECT_TRUE(out.modeChanged && out.selectFirstView);
    EXPECT_EQ(project.mode, kModeFixedPoints);
    StepForward(project, settings, nullptr);
    EXPECT_EQ(project.mode, kModeZone);

    // No zone yet: the sizes are fixed and accepted, the mode stays.
    settings.fixedHeight = false;
    // fixedHeight is cleared first, so the check below shows this step sets both flags again.
    settings.printWidthCm = 20.0f;
    settings.printHeightCm = 12.0f;
    out = StepForward(project, settings, nullptr);
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModeZone);
    EXPECT_TRUE(settings.fixedWidth && settings.fixedHeight);
    EXPECT_EQ(settings.acceptedWidthCm, 20.0f);
    EXPECT_EQ(settings.acceptedHeightCm, 12.0f);

    project.mode = kModePrint;
    // In the print mode, stepping forward asks for printing and leaves the mode as it is.
    out = StepForward(project, settings, nullptr);
    EXPECT_TRUE(out.printRequested);
    EXPECT_FALSE(out.modeChanged);
    EXPECT_EQ(project.mode, kModePrint);
}

// Stepping back keeps what the user set and shows it again: adjustments, the
// zone, each view's own fixed point, and the print size the user gave.
TEST(Workflow, StepBackKeepsWhatTheUserSet) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "b.bmp", PatternPicture(94, 76)), "b"), 0);
    const CImage uncropped = project.views[0].sourceImage;
    ViewEntry& v = project.views[1];

    // Every slot differs, so a step that lost or moved a value would show.
    v.posx = {1, 2, 3, 4, 5};
    v.angle = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    StepBack(project, settings);  // "back" in "Chargement": nothing to undo
    EXPECT_EQ(project.mode, kModeLoading);
    EXPECT_EQ(v.posx, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));

    // Aligned on the fixed points, then back: the view's own point returns
    // and only the alignment's shift goes; the user's shift and turn stay.
    project.mode = kModeFixedPoints;
    // View 1's point is 10 right of and 5 above view 0's. Aligning adds 10 to its slot-1 shift (2
    // + 10 = 12) and gives it view 0's point. Stepping back takes only those 10 away and gives
    // back (210, 95).
    project.SetFixedPoint(0, 200, 100);
    project.SetFixedPoint(1, 210, 95);
    StepForward(project, settings, nullptr);
    EXPECT_EQ(v.posx[1], 12);
    EXPECT_EQ(v.fixed_x, 200);
    StepBack(project, settings);
    EXPECT_EQ(project.mode, kModeFixedPoints);
    EXPECT_EQ(v.posx[1], 2);
    EXPECT_EQ(v.posy[1], 0);
    EXPECT_EQ(v.fixed_x, 210);
    EXPECT_EQ(v.fixed_y, 95);
    EXPECT_EQ(v.angle[1], 0.2f);

    // From "Calcul": the views come back uncropped, the zone stays.
    project.mode = kModeZone;
    // Stepping forward from the zone mode crops every view to the zone. Stepping back must restore
    // the uncropped source and keep both the zone and slot 3.
    project.sub = {10, 20, 410, 320};
    StepForward(project, settings, nullptr);
    ASSERT_EQ(project.mode, kModeCompute);
    ASSERT_FALSE(project.views[0].sourceImage.SameContent(uncropped));
    StepBack(project, settings);
    EXPECT_EQ(project.mode, kModeZone);
    EXPECT_TRUE(project.views[0].sourceImage.SameContent(uncropped));
    EXPECT_EQ(project.sub, (std::array<int32_t, 4>{10, 20, 410, 320}));
    EXPECT_EQ(v.posx[3], 4);

    // Leaving "Selection zone" keeps the size; leaving "Impression" brings
    // back the size the user gave before the computation rounded it.
    settings.printWidthCm = 30.0f;
    settings.printHeightCm = 21.0f;
    // The project is now in the zone mode, and leaving it keeps the 30 x 21 just typed.
    StepBack(project, settings);
    EXPECT_EQ(settings.printWidthCm, 30.0f);
    EXPECT_EQ(settings.printHeightCm, 21.0f);
    project.mode = kModeCompute;
    settings.printWidthCm = 12.0f;
    settings.printHeightCm = 9.0f;
    settings.lpi = 0.0f;  // refused: no picture
    RecordingMessageSink messages;
    // The refused step sends one message and stays in the compute mode; the 12 x 9 typed before it
    // is the size StepBack restores below.
    const StepOutcome refused = StepForward(project, settings, nullptr);
    EXPECT_FALSE(refused.modeChanged);
    EXPECT_EQ(project.mode, kModeCompute);
    EXPECT_EQ(messages.messages.size(), 1u);
    project.mode = kModePrint;
    // With 11.97 in place, stepping back from print still gives back 12 x 9.
    settings.printWidthCm = 11.97f;
    StepBack(project, settings);
    EXPECT_EQ(project.mode, kModeCompute);
    EXPECT_EQ(settings.printWidthCm, 12.0f);
    EXPECT_EQ(settings.printHeightCm, 9.0f);
}

// The margin typed stays; the picture's margin is whole lenses of it.
TEST(Workflow, ComputationKeepsTheTypedMargin) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    ASSERT_EQ(project.AddView(WriteBmp(dir, "b.bmp", PatternPicture(94, 76)), "b"), 0);
    project.mode = kModeCompute;
    project.sub = {0, 0, 470, 380};
    // Each of three rounds computes and then steps back, and the typed 5 mm must survive every
    // one. 62.4 lpi is 24.567 lenses per cm, so 5 mm holds 12.28 lenses. The 12 whole lenses span
    // 12 / 24.567 cm = 4.885 mm, the printed margin.
    for (int round = 0; round < 3; ++round) {
        const StepOutcome out = StepForward(project, settings, nullptr);
        ASSERT_TRUE(out.interleave.computed);
        EXPECT_EQ(settings.marginMm, 5.0f);
        // 62.4 lpi: 12 whole lenses in 5 mm, as the picture's margin pixels.
        const double lensesPerCm = 62.4 * 0.39370078;
        EXPECT_NEAR(settings.printedMarginMm, 12.0 / lensesPerCm * 10.0, 1e-4);
        EXPECT_EQ(out.interleave.marginPx, 12 * 2 * out.interleave.n);
        StepBack(project, settings);
    }
}

// A computed project saved and opened again carries the size the
// computation wrote back; computing it again keeps its lenses and size.
// 10 lpi over 2.5 cm is 9 lenses, 2.286 cm, saved as "2.286000".
TEST(Workflow, ReopenedComputedProjectKeepsItsLenses) {
    TempFolder dir;
    const std::string a = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    const std::string b = WriteBmp(dir, "b.bmp", PatternPicture(94, 76));
    // The 2.5 cm side is the width for flip code 1 and the height for flip code 2. At 3.937 lenses
    // per cm it holds 9.84 lenses, so both codes expect 9.
    for (const int flipCode : {1, 2}) {
        SCOPED_TRACE(flipCode == 1 ? "3D" : "Flip");
        std::ofstream(dir / "p.pip", std::ios::binary)
            << "Title: p.pip\nsub 0 0 470 380\nmode 4\n"
            << (flipCode == 1 ? "dim 2.500000 3.000000" : "dim 3.000000 2.500000")
            << "\nlens 10.000000\nflip " << flipCode << "\nname " << a << "\nname " << b << "\n";
        Loaded first;
        LoadAndReplay(dir / "p.pip", first);
        ASSERT_TRUE(first.replay.interleave.computed);
        EXPECT_EQ(first.replay.interleave.nL, 9);
        // Saving with first's settings writes the computed size. Reopening must find 9 lenses
        // again and reach exactly the same sizes and printed margin.
        ASSERT_TRUE(first.project.SaveProject(dir / "q.pip", first.settings.printWidthCm,
                                              first.settings.printHeightCm, first.settings.lpi,
                                              flipCode));

        Loaded again;
        LoadAndReplay(dir / "q.pip", again);
        ASSERT_TRUE(again.replay.interleave.computed);
        EXPECT_EQ(again.replay.interleave.nL, 9);
        EXPECT_EQ(again.settings.printWidthCm, first.settings.printWidthCm);
        EXPECT_EQ(again.settings.printHeightCm, first.settings.printHeightCm);
        EXPECT_EQ(again.settings.printedMarginMm, first.settings.printedMarginMm);
    }
}

}  // namespace
}  // namespace pelorin
