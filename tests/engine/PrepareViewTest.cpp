// Full-resolution view preparation: the fitting rule, the worked numbers of a
// 3000 x 2000 file in a 466 x 378 preview, and the shortcut path held to the
// bytes of the step-by-step reference.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>

#include "AlignmentCases.h"
#include "PrepareView.h"
#include "ProjectFixtures.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::PatternPicture;
using test::PatternPixel;
using test::TempFolder;
using test::WriteBmp;

TEST(FitToPreview, CanvasAndScaleFollowTheProportions) {
    struct Case {
        int sw, sh, dw, dh, canvasW, canvasH;
        float f;
    } cases[] = {
        // Narrower than the preview: full height, black left and right.
        {1100, 1000, 466, 378, 1232, 1000, 1000.0f / 378},
        // Wider: full width, black above and below.
        {3000, 2000, 466, 378, 3000, 2433, 3000.0f / 466},
        {940, 760, 470, 380, 940, 760, 2.0f},
        {10, 1000, 470, 380, 1236, 1000, 1000.0f / 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
        const FitGeometry fit = FitToPreview(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(fit.canvasWidth, c.canvasW);
        EXPECT_EQ(fit.canvasHeight, c.canvasH);
        EXPECT_FLOAT_EQ(fit.f, c.f);
    }
    // The float cases compare to within a few ulps; these pin 2.6455 and 6.4378, the values the
    // worked numbers below use, to four decimals.
    EXPECT_NEAR(FitToPreview(1100, 1000, 466, 378).f, 2.6455, 1e-4);
    EXPECT_NEAR(FitToPreview(3000, 2000, 466, 378).f, 6.4378, 1e-4);
}

// One 3000 x 2000 file for the worked examples (18 MB: written once).
class PrepareViewNumbers : public testing::Test {
  protected:
    // The process id in the folder name keeps concurrent runs of the suite from sharing the file;
    // the picture is saved once for the suite and the folder goes in TearDownTestSuite.
    static void SetUpTestSuite() {
        s_dir = std::filesystem::temp_directory_path() /
                ("pelorin-prepare-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        s_file = (s_dir / "big.bmp").string();
        ASSERT_TRUE(PatternPicture(3000, 2000).Save(s_file));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    // The fitted canvas: 3000 x 2433, the picture centred from row 216.
    static uint32_t Canvas(int x, int y) {
        // The canvas is 2433 high for a 2000-high picture, and 216 of the 433 spare rows lie
        // above. So canvas row y shows picture row y - 216, and everything outside is black (0).
        if (x < 0 || x >= 3000 || y < 216 || y >= 2216)
            return 0;
        return PatternPixel(x, y - 216);
    }

    static inline std::filesystem::path s_dir;
    static inline std::string s_file;
};

TEST_F(PrepareViewNumbers, ZoneAndShiftsLandOnTheWorkedPixels) {
    struct Case {
        const char* what;
        int posx1, posx2, posx3;
        int firstShift;   // trunc((posx1 + posx2) * f)
        int secondShift;  // trunc(posx3 * g * f)
    } cases[] = {
        {"neutral slots: the zone of the fitted picture", 0, 0, 0, 0, 0},
        {"first shift trunc(2 * 6.4378) = 12", 3, -1, 0, 12, 0},
        {"second shift trunc(5 * 0.8584 * 6.4378) = 27", 0, 0, 5, 0, 27},
    };
    PrintProject project;
    project.ResetProject(466, 378);
    // With f = 6.4378 the preview zone (10, 20) - (410, 320) maps to (64.4, 128.8) - (2639.5,
    // 2060.1), truncated to the crop the checks below use.
    project.sub = {10, 20, 410, 320};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewEntry view;
        view.path = s_file;
        view.posx[1] = c.posx1;
        view.posx[2] = c.posx2;
        view.posx[3] = c.posx3;
        const CImage p = PrepareView(project, view);
        // The crop (64, 128) - (2639, 2060).
        ASSERT_EQ(p.GetWidth(), 2639u - 64u);
        ASSERT_EQ(p.GetHeight(), 2060u - 128u);
        ASSERT_EQ(p.GetBits(), 24);
        // Mismatches are counted, not each reported: the picture is 2575 x 1932, and one failing
        // expectation per pixel would flood the output.
        int wrong = 0;
        for (int y = 0; y < static_cast<int>(p.GetHeight()); ++y) {
            for (int x = 0; x < static_cast<int>(p.GetWidth()); ++x) {
                // The second shift moves the content left inside the cropped zone, so the last
                // secondShift columns have nothing to show and must be black. The first shift only
                // moves where the crop samples the canvas.
                const int zx = x + c.secondShift;  // column of the cropped zone
                const uint32_t expected = zx >= static_cast<int>(p.GetWidth())
                                              ? 0
                                              : Canvas(zx + 64 + c.firstShift, y + 128);
                wrong += p.GetPixelFast(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PrepareViewNumbers, MeasureZoneGivesTheZoneAtFullResolution) {
    PrintProject project;
    project.ResetProject(466, 378);
    project.sub = {10, 20, 410, 320};
    // Both outputs start at -1, so the checks prove MeasureZone writes zeros for a project with no
    // view rather than leaving them untouched.
    float zoneHeight = -1, zoneWidth = -1;
    MeasureZone(project, zoneHeight, zoneWidth);  // no view
    EXPECT_EQ(zoneHeight, 0.0f);
    EXPECT_EQ(zoneWidth, 0.0f);

    ViewEntry view;
    view.path = s_file;
    project.views.push_back(view);
    project.viewCount = 1;
    MeasureZone(project, zoneHeight, zoneWidth);
    // 400 x 300 preview pixels of a 3000 x 2433.05 canvas in 466 x 378.
    EXPECT_NEAR(zoneWidth, 400.0 * 3000 / 466, 1e-2);
    EXPECT_NEAR(zoneHeight, 300.0 * (378.0 * 3000 / 466) / 378, 1e-2);
    // 400 x 6.4378 = 2575.1, whose integer part matches the crop width 2639 - 64 used above.
    EXPECT_EQ(static_cast<int>(zoneWidth), 2575);
}

TEST(PrepareView, ShortcutsGiveTheReferenceBytes) {
    TempFolder dir;
    for (const test::AlignmentCase& c : test::AlignmentCases()) {
        SCOPED_TRACE(c.what);
        const PrintProject project = test::ProjectOf(c);
        ViewEntry view = test::ViewOf(c);
        view.path = WriteBmp(dir, "view.bmp", test::Picture(c.picture, PatternPixel));
        const CImage fast = PrepareView(project, view);
        const CImage reference = PrepareViewReference(project, view);
        // A case whose road is Nothing gives an empty picture from the fast path, and the
        // reference must then be empty as well for SameContent to hold.
        EXPECT_EQ(fast.IsEmpty(), c.road == test::Road::Nothing);
        EXPECT_TRUE(fast.SameContent(reference));
    }
}

// Every road through the preparation reports steps 1 to 6 of 5, once each, in order.
TEST(PrepareView, ReportsSixStepsOfFive) {
    TempFolder dir;
    const std::string colour = WriteBmp(dir, "a.bmp", PatternPicture(200, 100));
    const std::string grey = WriteBmp(dir, "grey.bmp", CImage(200, 100, 8));
    struct Case {
        const char* what;
        std::string file;
        void (*adjust)(ViewEntry&);
    } cases[] = {
        {"fit and zone in one pass", colour, [](ViewEntry&) {}},
        {"turned in slots 1 and 2", colour,
         [](ViewEntry& v) {
             v.angle[1] = 0.01f;
             v.zoom[2] = 1.02f;
         }},
        {"slot 3 turns the zone", colour, [](ViewEntry& v) { v.angle[3] = 0.02f; }},
        {"8 bits, step by step", grey, [](ViewEntry& v) { v.angle[1] = 0.01f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintProject project;
        project.sub = {10, 20, 410, 320};
        ViewEntry view;
        view.path = c.file;
        c.adjust(view);
        // Each callback's pair is recorded in arrival order, so a repeated, skipped or late step
        // fails the comparison of the whole sequence. The 8-bit grey file is held to the same six
        // pairs.
        std::vector<std::pair<int, int>> steps;
        EXPECT_FALSE(PrepareView(project, view, [&](int step, int total) {
                         steps.emplace_back(step, total);
                     }).IsEmpty());
        EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{
                             {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}));
    }
}

TEST(PrepareView, UnreadableFileGivesOneMessageAndNoPicture) {
    TempFolder dir;
    PrintProject project;
    project.sub = {10, 20, 410, 320};
    ViewEntry view;
    view.path = dir / "deleted.jpg";
    // The sink exists before the call, so it collects what PrepareView reports; exactly one
    // message is expected for the missing file.
    RecordingMessageSink messages;
    EXPECT_TRUE(PrepareView(project, view).IsEmpty());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
}

}  // namespace
}  // namespace pelorin
