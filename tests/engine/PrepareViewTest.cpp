// Full-resolution view preparation: the fitting rule, the worked numbers of a
// 3000 x 2000 file in a 466 x 378 preview, and the shortcut path held to the
// bytes of the step-by-step reference.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>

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
    EXPECT_NEAR(FitToPreview(1100, 1000, 466, 378).f, 2.6455, 1e-4);
    EXPECT_NEAR(FitToPreview(3000, 2000, 466, 378).f, 6.4378, 1e-4);
}

// One 3000 x 2000 file for the worked examples (18 MB: written once).
class PrepareViewNumbers : public testing::Test {
  protected:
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
        int wrong = 0;
        for (int y = 0; y < static_cast<int>(p.GetHeight()); ++y) {
            for (int x = 0; x < static_cast<int>(p.GetWidth()); ++x) {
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
    EXPECT_EQ(static_cast<int>(zoneWidth), 2575);
}

TEST(PrepareView, ShortcutsGiveTheReferenceBytes) {
    TempFolder dir;
    const std::string even = WriteBmp(dir, "even.bmp", PatternPicture(600, 400));
    const std::string odd = WriteBmp(dir, "odd.bmp", PatternPicture(601, 401));
    const std::string tall = WriteBmp(dir, "tall.bmp", PatternPicture(300, 600));
    const std::string oddHeight = WriteBmp(dir, "rows.bmp", PatternPicture(600, 401));
    CImage grey(310, 200, 8);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 310; ++x)
            grey.SetPixelFast(x, y, PatternPixel(x, y) & 0xFF);
    const std::string grey8 = WriteBmp(dir, "grey.bmp", grey);

    struct Case {
        const char* what;
        std::string file;
        std::array<int32_t, 4> zone;
        void (*adjust)(ViewEntry&);
        bool empty;
    } cases[] = {
        {"neutral", even, {10, 20, 410, 320}, [](ViewEntry&) {}, false},
        {"whole preview", even, {0, 0, 470, 380}, [](ViewEntry&) {}, false},
        {"rotation, zoom and shift in slots 1 and 2",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.angle[1] = 0.01f;
             v.angle[2] = -0.004f;
             v.zoom[1] = 1.02f;
             v.posx[1] = 7;
             v.posy[2] = -3;
         },
         false},
        {"negative shift",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = -9;
             v.posy[1] = 11;
         },
         false},
        {"odd sides: the fit samples between pixels",
         odd,
         {30, 5, 300, 370},
         [](ViewEntry& v) { v.posx[2] = 4; },
         false},
        {"odd height: the fit lands halfway between rows",
         oddHeight,
         {25, 30, 445, 350},
         [](ViewEntry& v) { v.posy[1] = 3; },
         false},
        {"shifts moving the zone partly off the canvas",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = 75;
             v.posy[2] = -30;
         },
         false},
        {"rotation with the zone partly shifted off the canvas",
         odd,
         {30, 5, 300, 370},
         [](ViewEntry& v) {
             v.angle[2] = 0.0035f;
             v.posx[1] = -40;
             v.posy[2] = 25;
         },
         false},
        {"zoom alone, shifted off the bottom",
         oddHeight,
         {25, 30, 445, 350},
         [](ViewEntry& v) {
             v.zoom[1] = 1.01f;
             v.posy[1] = 60;
         },
         false},
        {"shift past the whole zone with a rotation",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.angle[1] = 0.2f;
             v.posx[1] = -1000;
         },
         false},
        {"tall picture", tall, {100, 0, 300, 380}, [](ViewEntry& v) { v.posy[1] = 2; }, false},
        {"contrast and brightness",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.contrast = 1.1f;
             v.brightness = -10;
         },
         false},
        {"slot 3",
         even,
         {50, 40, 350, 300},
         [](ViewEntry& v) {
             v.zoom[3] = 0.97f;
             v.angle[3] = 0.02f;
             v.posx[3] = -6;
             v.posy[3] = 4;
         },
         false},
        {"8-bit picture wraps its shifts",
         grey8,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = 13;
             v.posy[3] = -5;
         },
         false},
        {"shift beyond the picture",
         even,
         {10, 20, 410, 320},
         [](ViewEntry& v) { v.posx[1] = 2147483647; },
         false},
        {"zone outside the picture", even, {10, 20, 480, 320}, [](ViewEntry&) {}, true},
        {"no zone", even, {0, 0, 0, 0}, [](ViewEntry&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintProject project;
        project.sub = c.zone;
        ViewEntry view;
        view.path = c.file;
        c.adjust(view);
        const CImage fast = PrepareView(project, view);
        const CImage reference = PrepareViewReference(project, view);
        EXPECT_EQ(fast.IsEmpty(), c.empty);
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
    RecordingMessageSink messages;
    EXPECT_TRUE(PrepareView(project, view).IsEmpty());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
}

}  // namespace
}  // namespace pelorin
