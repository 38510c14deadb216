// The preview <-> file mapping must be the one the preview draws with: a file
// pixel mapped to the preview lands where RefreshDisplay shows it.
#include <gtest/gtest.h>

#include "PrintProject.h"
#include "StdImage.h"
#include "ViewGeometry.h"

namespace pelorin::align {
namespace {

TEST(ViewGeometry, MapsFilePixelsWhereThePreviewShowsThem) {
    // A 1000 x 600 black picture with one white 3x3 dot; the preview is
    // turned, zoomed and shifted through slots 1 and 2.
    CStdImage picture(1000, 600, 24, 0);
    const int dotX = 700, dotY = 180;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            picture.SetPixelFast(dotX + x, dotY + y, 0xffffff);
    const std::string path = testing::TempDir() + "/dot.bmp";
    ASSERT_TRUE(picture.Save(path));
    PrintProject project;
    ASSERT_EQ(project.AddView(path, "dot.bmp"), 0);
    // "Chargement" shows the same slots as "Points fixes", without the cross.
    project.mode = kModeLoading;
    ViewEntry& view = project.views[0];
    view.posx = {0, 7, -3, 0, 0};
    view.posy = {0, -5, 2, 0, 0};
    view.angle = {0.0f, 0.05f, 0.02f, 0.0f, 0.0f};
    view.zoom = {1.0f, 1.1f, 1.3f, 1.0f, 1.0f};
    project.RefreshDisplay(0);
    const CImage& display = *project.DisplayOf(0);

    ViewGeometry g;
    ASSERT_TRUE(ViewGeometry::Of(view, project.previewWidth, project.previewHeight, g));
    const PointD p = g.PreviewFromPicture({dotX, dotY});
    // The brightest preview pixel is the dot's.
    int bestX = 0, bestY = 0;
    uint32_t best = 0;
    for (int y = 0; y < static_cast<int>(display.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(display.GetWidth()); ++x) {
            const uint32_t v = display.GetPixelFast(x, y) & 0xff;
            if (v > best) {
                best = v;
                bestX = x;
                bestY = y;
            }
        }
    ASSERT_GT(best, 0u);
    EXPECT_NEAR(p.x, bestX, 0.75);
    EXPECT_NEAR(p.y, bestY, 0.75);
    // And back.
    const PointD f = g.PictureFromPreview(p);
    EXPECT_NEAR(f.x, dotX, 1e-9);
    EXPECT_NEAR(f.y, dotY, 1e-9);
}

}  // namespace
}  // namespace pelorin::align
