// pelorin-cli lens-view on small made projects of solid-colour views: the
// view seen at the picture's centre for every angle of a sweep, in order and
// in equal shares, for "3D" and "Flip"; the drift a mismatched sheet reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "CommandOutput.h"
#include "StdImage.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A project of `views` solid views saved in "Calcul" (flipIndex 2: "Flip").
fs::path MakeProject(const fs::path& dir, int views, bool flip) {
    fs::create_directories(dir);
    const fs::path pip = dir / "solid.pip";
    std::ofstream out(pip);
    out << "Title: solid\nsub 0 0 470 380\nmode 3\ndim 10.000000 6.000000\nlens 60.000000\n"
        << "flip " << (flip ? 2 : 1) << "\n";
    for (int j = 0; j < views; ++j) {
        const fs::path view = dir / ("v" + std::to_string(j) + ".bmp");
        EXPECT_TRUE(CImage(235, 190, 24, 0x201008u * uint32_t(j + 1)).Save(view.string()));
        out << "name " << view.string() << "\nposx 0 0 0 0 0\nposy 0 0 0 0 0\nangle 0 0 0 0 0\n"
            << "zoom 1 1 1 1 1\nfixed_x 235\nfixed_y 190\n";
    }
    return pip;
}

// Runs pelorin-cli and parses what it prints (null when it fails).
json RunLensView(const std::string& args) {
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + PELORIN_CLI_PATH +
                                " lens-view " + args + " 2>/dev/null";
    const pelorin::test::CommandRun run = pelorin::test::RunCommand(command);
    if (!run.ok)
        return nullptr;
    return json::parse(run.out, nullptr, false);
}

TEST(LensViewCommand, ASweepShowsEveryViewInOrderInEqualShares) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "Flip" : "3D");
        const int views = flip ? 4 : 6;
        const fs::path dir = fs::path(testing::TempDir()) / (flip ? "lens-flip" : "lens-3d");
        const fs::path pip = MakeProject(dir, views, flip);
        const int count = views * 5 + 1;
        const json report =
            RunLensView(pip.string() + " --sweep " + std::to_string(count) +
                        " --spread 0 --margin 0 -o " + (dir / "sweep.gif").string());
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["flip"], flip);
        EXPECT_EQ(report["driftLenses"], 0.0);
        const json& angles = report["angles"];
        ASSERT_EQ(angles.size(), size_t(count));
        EXPECT_EQ(angles.front()["angle"], -15.0);
        EXPECT_EQ(angles.back()["angle"], 15.0);
        std::map<int, int> share;
        int previous = 0;
        for (const json& a : angles) {
            ASSERT_TRUE(a["view"].is_number()) << a;
            const int view = a["view"];
            EXPECT_GE(view, previous) << a;
            EXPECT_EQ(a["viewAtStart"], view);
            EXPECT_EQ(a["viewAtEnd"], view);
            previous = view;
            ++share[view];
        }
        ASSERT_EQ(share.size(), size_t(views));
        for (const auto& [view, n] : share)
            EXPECT_NEAR(n, double(count) / views, 1.0) << view;
        EXPECT_TRUE(fs::exists(dir / "sweep.gif"));
    }
}

TEST(LensViewCommand, AMismatchedSheetSeesOtherViewsAtTheEdgesAtOneAngle) {
    // 236 lenses of 8 views, 3 lines each; the sheet's lens k lies over the
    // print's lenses k * 60 / trueLpi to (k + 1) * 60 / trueLpi, and the view
    // of print line j of a lens is 7 - j / 3.
    const fs::path dir = fs::path(testing::TempDir()) / "lens-drift";
    const fs::path pip = MakeProject(dir, 8, false);
    struct Case {
        double trueLpi, angle, drift;
        int atStart, atEnd;
    };
    const Case cases[] = {
        // Lines 12 and 0.7 of the first and last lens: views 4 and 7.
        {60.12, 0.0, -0.47, 4, 7},
        // At the lenses' far edge: the last whole lens of the sheet ends 0.215
        // lenses into the print's last lens (view 6); the lens after it hangs
        // past the picture's edge and says nothing of the views.
        {60.2, -15.0, -0.79, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trueLpi << " lpi at " << c.angle << " degrees");
        const json report =
            RunLensView(pip.string() + " --angle " + std::to_string(c.angle) + " --true-lpi " +
                        std::to_string(c.trueLpi) + " --spread 0 --margin 0 -o " +
                        (dir / "drift.png").string());
        ASSERT_TRUE(report.is_object());
        EXPECT_NEAR(double(report["driftLenses"]), c.drift, 0.01);
        const json& a = report["angles"][0];
        EXPECT_EQ(a["viewAtStart"], c.atStart);
        EXPECT_EQ(a["viewAtEnd"], c.atEnd);
        EXPECT_TRUE(fs::exists(dir / "drift.png"));
    }
}

}  // namespace
