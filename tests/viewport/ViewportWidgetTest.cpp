// The viewport in a window (run under xvfb-run): the widget shows the frame the
// renderer draws, and it is the frame the offscreen target gives.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "LayerList.h"
#include "OffscreenTarget.h"
#include "PrivateFolders.h"
#include "ViewportWidget.h"

namespace pelorin {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

std::string SeedFile() {
    const std::string path = ::testing::TempDir() + "/widget_seed.bmp";
    CImage(8, 8, 24, 0x808080).Save(path);
    return path;
}

// One layer on the line of sight, left half red and right half green.
void MakeScene(LayerList& layers) {
    const std::string seed = SeedFile();
    ASSERT_EQ(layers.AddLayer(seed, seed, 512, 512, LAYER_IMAGE), 0);
    SceneLayer& l = *layers.GetLayer(0);
    l.position = {195, 100, 0};
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c)
            l.Pixels()->Set(r, c, c < 256 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255});
}

TEST(ViewportWidget, ShowsTheFrameTheOffscreenTargetGives) {
    LayerList layers;
    MakeScene(layers);
    ViewportWidget widget(&layers);
    widget.resize(kWidth, kHeight);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.grabFramebuffer();  // the context exists from here on
    Viewport& view = widget.View();
    ASSERT_TRUE(view.HasContext());
    // The view counts the widget's own pixels; the frame buffer the device's.
    EXPECT_EQ(view.width, kWidth);
    EXPECT_EQ(view.DevicePixelRatio(), static_cast<float>(widget.devicePixelRatioF()));
    view.CreateLayerTexture(0);
    view.SetViewMode(VIEW_3D);
    view.Render();
    CImage fromWidget;
    ASSERT_TRUE(view.ReadScreen(fromWidget));

    const QImage shown = widget.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), kWidth);
    EXPECT_EQ(shown.pixel(kWidth / 2 - 5, kHeight / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(kWidth / 2 + 5, kHeight / 2) & 0xFFFFFF, 0x00FF00u);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, fromWidget.GetPixelFast(x, y)) << x << "," << y;

    // The same scene without a window (a thread has one current context:
    // the window's lets go first).
    widget.doneCurrent();
    LayerList offscreenLayers;
    MakeScene(offscreenLayers);
    OffscreenTarget target(kWidth, kHeight);
    Viewport offscreen(&target, kWidth, kHeight, &offscreenLayers);
    ASSERT_TRUE(offscreen.CreateContext());
    offscreen.CreateLayerTexture(0);
    offscreen.SetViewMode(VIEW_3D);
    offscreen.Render();
    CImage withoutWindow;
    ASSERT_TRUE(offscreen.ReadScreen(withoutWindow));
    EXPECT_TRUE(withoutWindow.SameContent(fromWidget));
}

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return pelorin::test::RunAllTestsInPrivateFolders();
}
