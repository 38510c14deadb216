// pelorin-cli render: the composer's "Calculate" without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ImageFile.h"
#include "PrintProject.h"
#include "UserMessages.h"
#include "ViewportTestSupport.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

int RunRender(const std::vector<std::string>& args, nlohmann::json* out = nullptr) {
    testing::internal::CaptureStdout();
    const int rc = cli::RunRender(args);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out && !text.empty())
        *out = nlohmann::json::parse(text);
    return rc;
}

// A scene of one sequence layer whose image i is a solid colour of red 20 i,
// standing on the line of sight so that it fills the view's centre, with a
// header for six views at 12 degrees in travelling mode.
fs::path MakeSequenceScene(const fs::path& dir, int frames) {
    fs::create_directories(dir);
    std::ofstream pip(dir / "seq.pip");
    pip << "Title: seq\nsub 0 0 0 0\nmode 0\ndim 14 10\nlens 62.4\nflip 1\n";
    for (int i = 0; i < frames; ++i) {
        const fs::path frame = dir / ("frame" + std::to_string(i) + ".bmp");
        EXPECT_TRUE(CImage(64, 64, 24, static_cast<uint32_t>(20 * i) << 16 | 0x3070).Save(frame));
        pip << "name " << frame.string() << "\n";
    }
    pip.close();
    const fs::path scene = dir / "scene.hsl";
    std::ofstream hsl(scene);
    hsl << "Title x\nFixedPoint 1 100\nNbImg2Calc 6\nAngle 12.000000\nGround NULL\n"
        << "clone -1\nname 3 " << (dir / "seq.pip").string() << "\nImage 1\nvisible 1\n"
        << "pos 217.000000 100.000000 0.000000\n";
    return scene;
}

TEST(RenderCommand, TravellingViewsStepTheCameraAndShiftTheirFixedPoints) {
    const fs::path dir = fs::path(::testing::TempDir()) / "render-travel";
    const fs::path scene = MakeSequenceScene(dir, 4);
    const std::string base = (dir / "out").string();
    nlohmann::json out;
    ASSERT_EQ(RunRender({scene.string(), "-o", base, "--views", "4", "--size", "630x480"}, &out),
              0);
    EXPECT_EQ(out["camera"], "travel");  // from the scene's header
    EXPECT_EQ(out["cameraParameters"], nlohmann::json({-5.0, -2.5, 0.0, 2.5}));
    // The camera 50 units left of the fixed point 1000 units away: the point
    // is drawn 50 / 1000 x 240 / tan 24 degrees = 26.95 pixels right of the
    // centre, 20.1 pixels of the main window's preview (470 / 630 of a view
    // pixel each).
    const std::vector<int> fixedX = out["fixed_x"];
    EXPECT_EQ(fixedX, (std::vector<int>{20, 10, 0, -10}));

    // The project names the views in order with those fixed points, in
    // "Selection zone" mode, 14 x 10 cm at 62.4 lenses per inch, 3D.
    PrintProject project;
    PrintSettings settings;
    const ProjectLoadResult read = project.LoadProject(out["project"], settings);
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.savedMode, kModeZone);
    EXPECT_EQ(read.flipIndex, 0);
    ASSERT_EQ(project.viewCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(project.views[i].path, base + std::to_string(i) + ".bmp");
        EXPECT_EQ(project.views[i].fixed_x, fixedX[i]);
        EXPECT_EQ(project.views[i].fixed_y, 0);
    }
}

TEST(RenderCommand, ViewIShowsSequenceImageIAndOrbitFixesNothing) {
    const fs::path dir = fs::path(::testing::TempDir()) / "render-orbit";
    const fs::path scene = MakeSequenceScene(dir, 10);
    const std::string base = (dir / "view").string();
    nlohmann::json out;
    ASSERT_EQ(RunRender({scene.string(), "-o", base, "--camera", "orbit", "--views", "10",
                         "--angle", "10", "--size", "200x150"},
                        &out),
              0);
    EXPECT_EQ(out["fixed_x"], nlohmann::json(std::vector<int>(10, 0)));
    EXPECT_EQ(out["cameraParameters"][1], -4.0);
    for (int i = 0; i < 10; ++i) {
        CImage view;
        ASSERT_TRUE(LoadImageFile(base + std::to_string(i) + ".bmp", view));
        EXPECT_EQ(view.GetWidth(), 200u);
        EXPECT_EQ(view.GetHeight(), 150u);
        EXPECT_EQ(view.GetPixelFast(100, 75), static_cast<uint32_t>(20 * i) << 16 | 0x3070) << i;
    }
}

// Without options the views are what the composer's "Calculate" gives: enough
// pixels for a 14 x 10 cm print at 300 pixels per inch.
TEST(RenderCommand, ViewsHaveThePrintsPixelsByDefault) {
    const fs::path dir = fs::path(::testing::TempDir()) / "render-default";
    const fs::path scene = MakeSequenceScene(dir, 1);
    const std::string base = (dir / "v").string();
    nlohmann::json out;
    ASSERT_EQ(RunRender({scene.string(), "-o", base, "--views", "1"}, &out), 0);
    EXPECT_EQ(out["width"], 1654);
    EXPECT_EQ(out["height"], 1310);
    CImage view;
    ASSERT_TRUE(LoadImageFile(base + "0.bmp", view));
    EXPECT_EQ(view.GetWidth(), 1654u);
}

TEST(RenderCommand, OneFrameOfAViewMode) {
    const fs::path dir = fs::path(::testing::TempDir()) / "render-mode";
    const fs::path scene = MakeSequenceScene(dir, 2);
    const std::string base = (dir / "plan").string();
    nlohmann::json out;
    ASSERT_EQ(RunRender({scene.string(), "-o", base, "--mode", "plan", "--preview", "0"}, &out), 0);
    CImage frame;
    ASSERT_TRUE(LoadImageFile(base + ".bmp", frame));
    EXPECT_EQ(frame.GetWidth(), static_cast<uint32_t>(kComposerViewWidth));
    EXPECT_EQ(frame.GetHeight(), static_cast<uint32_t>(kComposerViewHeight));
    // The fixed-point marker at plan (220, 100), shifted by s p = -5 units.
    EXPECT_EQ(frame.GetPixelFast(215, kComposerViewHeight - 1 - 100), 0xFF0000u);
}

TEST(RenderCommand, RefusesBadOptionsAndUnwritableFolders) {
    const fs::path dir = fs::path(::testing::TempDir()) / "render-refused";
    const fs::path scene = MakeSequenceScene(dir, 2);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{scene.string()},
          {scene.string(), "-o", (dir / "a").string(), "--size", "10x"},
          {scene.string(), "-o", (dir / "a").string(), "--camera", "sideways"},
          {scene.string(), "-o", (dir / "a").string(), "--background", "1,2"},
          {scene.string(), "-o", (dir / "a").string(), "--views", "-1"}})
        EXPECT_EQ(RunRender(bad), 2);
    RecordingMessageSink messages;
    EXPECT_EQ(RunRender({scene.string(), "-o", (dir / "missing" / "v").string()}), 1);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Unable to create file"});
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(RunRender({(dir / "none.hsl").string(), "-o", (dir / "v").string()}), 1);
    EXPECT_FALSE(fs::exists(dir / "v0.bmp"));
}

}  // namespace
}  // namespace pelorin
