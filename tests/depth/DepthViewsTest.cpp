// From files to written views: depth maps of another size, of 16 bits or
// inverted give the views of the plain map; unreadable maps and maps of other
// proportions are refused with a clear reason before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DepthFiles.h"
#include "DepthScenes.h"
#include "DepthViews.h"
#include "ImageFile.h"

namespace pelorin::depth::test {
namespace {

namespace fs = std::filesystem;

class DepthFiles_ : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) /
              testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
        ASSERT_TRUE(scene.Photo().Save(Path("photo.bmp")));
        ASSERT_TRUE(scene.DepthPicture().Save(Path("depth.bmp")));
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // The views of the pair, with a fixed key and parallax.
    std::vector<CImage> Views(const std::string& depthName, bool invert = false) {
        DepthScene loaded;
        std::string error;
        EXPECT_TRUE(LoadDepthScene(Path("photo.bmp"), Path(depthName), invert, 0, loaded, error))
            << error;
        const DepthViewPlan plan{4, 30.0, 120.0};
        std::vector<CImage> views(plan.views);
        for (int i = 0; i < plan.views; ++i)
            MakeDepthView(loaded, plan, i, views[i]);
        return views;
    }

    SquareScene scene;
    fs::path dir;
};

TEST_F(DepthFiles_, SixteenBitAndInvertedMapsGiveTheViewsOfThePlainOne) {
    const std::vector<CImage> plain = Views("depth.bmp");
    DepthMap sixteen = scene.Field();
    sixteen.sourceBits = 16;
    ASSERT_TRUE(WritePng16(Path("depth16.png"), sixteen));
    ASSERT_TRUE(scene.DepthPicture(true).Save(Path("inverted.bmp")));
    const std::vector<CImage> fromSixteen = Views("depth16.png");
    const std::vector<CImage> fromInverted = Views("inverted.bmp", true);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_TRUE(fromSixteen[i].SameContent(plain[i])) << i;
        EXPECT_TRUE(fromInverted[i].SameContent(plain[i])) << i;
    }
    // Without --invert the inverted map pushes the square back instead.
    EXPECT_FALSE(Views("inverted.bmp")[0].SameContent(plain[0]));
}

TEST_F(DepthFiles_, MapsOfOtherSizesGiveTheSameViewsAwayFromTheEdges) {
    const std::vector<CImage> plain = Views("depth.bmp");
    // Half the size: the scaled map steps between pixel centres at the edges.
    CImage half(scene.width / 2, scene.height / 2, 8);
    for (uint32_t y = 0; y < half.GetHeight(); ++y)
        for (uint32_t x = 0; x < half.GetWidth(); ++x)
            half.SetPixelFast(
                x, y, scene.InSquare(2 * x, 2 * y) ? scene.squareLevel : scene.backgroundLevel);
    ASSERT_TRUE(half.Save(Path("half.bmp")));
    // Three times the size: every photo pixel samples the middle of its block.
    ASSERT_TRUE(scene.DepthPicture(false, 3).Save(Path("large.bmp")));
    const std::vector<CImage> fromLarge = Views("large.bmp");
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(fromLarge[i].SameContent(plain[i])) << i;
    const std::vector<CImage> fromHalf = Views("half.bmp");
    uint64_t compared = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        for (uint32_t y = 0; y < scene.height; ++y)
            for (uint32_t x = 0; x < scene.width; ++x) {
                // Around the square's edges (and where they move to) the
                // upscaled map is a ramp instead of a step.
                bool nearEdge = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -12; dx <= 12; ++dx)
                        nearEdge =
                            nearEdge || scene.InSquare(x + dx, y + dy) != scene.InSquare(x, y);
                if (nearEdge)
                    continue;
                ++compared;
                ASSERT_EQ(fromHalf[i].GetPixelFast(x, y), plain[i].GetPixelFast(x, y))
                    << "view " << i << " at " << x << "," << y;
            }
    EXPECT_GT(compared, plain.size() * scene.width * scene.height / 2);
}

TEST_F(DepthFiles_, UnreadableMapsAndOtherProportionsAreRefusedWithTheirReason) {
    std::ofstream(Path("noise.png"), std::ios::binary) << "not a depth map";
    // 160 x 40 against 160 x 42: 5 % apart; 161 x 40: 0.6 %, accepted.
    CImage tall(160, 42, 8), wide(161, 40, 8);
    ASSERT_TRUE(tall.Save(Path("tall.bmp")));
    ASSERT_TRUE(wide.Save(Path("wide.bmp")));
    struct Case {
        const char* depth;
        const char* reason;
    };
    for (const Case& c : {Case{"noise.png", "The depth map cannot be read"},
                          Case{"missing.bmp", "The depth map cannot be read"},
                          Case{"tall.bmp", "does not have the proportions of the photograph"}}) {
        DepthScene loaded = scene.Scene();
        std::string error;
        EXPECT_FALSE(LoadDepthScene(Path("photo.bmp"), Path(c.depth), false, 0, loaded, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(loaded.photo.GetWidth(), scene.width) << "the scene is left as it was";
    }
    DepthScene loaded;
    std::string error;
    EXPECT_FALSE(LoadDepthScene(Path("missing.jpg"), Path("depth.bmp"), false, 0, loaded, error));
    EXPECT_NE(error.find("The photograph cannot be read"), std::string::npos) << error;
    EXPECT_TRUE(LoadDepthScene(Path("photo.bmp"), Path("wide.bmp"), false, 0, loaded, error));
}

TEST_F(DepthFiles_, ViewsAreWrittenWithAProjectForTheSelectionZone) {
    DepthScene loaded;
    std::string error;
    ASSERT_TRUE(LoadDepthScene(Path("photo.bmp"), Path("depth.bmp"), false, 0, loaded, error));
    DepthViewRequest request;
    request.views = 3;
    const DepthViewPlan defaults = PlanDepthViews(loaded, request);
    EXPECT_EQ(defaults.views, 3);
    EXPECT_DOUBLE_EQ(defaults.key, scene.squareLevel);  // the centre lies on the square
    // Two lens widths of 62.4 lpi with the photograph 14 cm wide.
    EXPECT_NEAR(defaults.parallax, 2 * 2.54 / 62.4 * scene.width / 14.0, 1e-6);
    request.parallax = 30.0;
    const DepthViewPlan plan = PlanDepthViews(loaded, request);
    DepthViewsWritten written;
    ASSERT_TRUE(WriteDepthViews(loaded, plan, Path("view"), {14.0f, 3.5f, 62.4f}, written, error))
        << error;
    ASSERT_EQ(written.files.size(), 3u);
    EXPECT_EQ(written.files[2], Path("view2.bmp"));
    EXPECT_EQ(written.project, Path("view.pip"));
    EXPECT_GT(written.holeShare, 0.0);
    EXPECT_LT(written.holeShare, 0.1);
    for (int i = 0; i < 3; ++i) {
        CImage view;
        MakeDepthView(loaded, plan, i, view);
        CImage read;
        ASSERT_TRUE(LoadImageFile(written.files[i], read));
        EXPECT_TRUE(read.SameContent(view)) << i;
    }
    std::ifstream pip(written.project);
    std::stringstream text;
    text << pip.rdbuf();
    EXPECT_NE(text.str().find("\nmode 2\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nname " + Path("view1.bmp") + "\n"), std::string::npos);
}

}  // namespace
}  // namespace pelorin::depth::test
