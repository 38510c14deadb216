// The views of a print: rendered offscreen at their own size, with fixed
// points that line the views up on the scene point the camera keeps still.
#include <gtest/gtest.h>

#include <filesystem>

#include "BoxFit.h"
#include "GlHeaders.h"
#include "ImageFile.h"
#include "ViewExport.h"
#include "ViewportTestSupport.h"

namespace pelorin {
namespace {

using namespace test;
namespace fs = std::filesystem;

// A red square of 12 x 12 texels around the layer's centre, the rest
// transparent: standing at plan (195, d) its centre is the fixed point.
Rgba MarkerTexel(int row, int column) {
    const bool marker = row >= 250 && row < 262 && column >= 250 && column < 262;
    return marker ? Solid(255, 0, 0) : Solid(255, 0, 255, 0);
}

// The mean x of the marker's red pixels, -1 without any.
double MarkerX(const CStdImage& view) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < static_cast<int>(view.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(view.GetWidth()); ++x) {
            const Pixel p = At(view, x, y);
            if (p.r > 200 && p.g < 60 && p.b < 60) {
                sum += x + 0.5;
                ++count;
            }
        }
    return count ? sum / count : -1;
}

struct TravelCase {
    int width, height;
    int travelSlider;
    int fixedPointDistance;
};

// Moved by the difference of their fixed points (as the main window aligns
// views), the marker lands on the same preview pixel in every view.
TEST(ViewExport, TravellingViewsLineUpOnTheirFixedPoint) {
    const TravelCase cases[] = {
        {619, 490, 0, 100},    // the composer's own view
        {1654, 1310, 0, 100},  // a 14 x 10 cm print at 300 pixels per inch
        {400, 600, 10, 60},    // portrait, a faster camera, a nearer fixed point
        {630, 480, 4, 150},
    };
    const fs::path dir = fs::path(::testing::TempDir()) / "travel-fixed";
    fs::create_directories(dir);
    for (const TravelCase& c : cases) {
        GlViewport gl;
        // The marker at eye height (the eye is 180 units above the ground).
        AddPaintedLayer(gl.layers, 195, static_cast<float>(c.fixedPointDistance), -76, MarkerTexel);
        gl.Frame();
        gl.viewport.SetCameraMode(false);
        gl.viewport.SetTravelScale(c.travelSlider);
        gl.viewport.fixedPointDistance = c.fixedPointDistance;
        const std::string base = (dir / ("v" + std::to_string(c.width))).string();
        const RenderedViews out = RenderViews(gl.viewport, {base, 4, c.width, c.height, 50.0f});
        ASSERT_TRUE(out.rendered);
        ASSERT_EQ(out.views.size(), 4u);
        const double scale = FitIntoBox(c.width, c.height, 470, 380).scale;
        double aligned0 = 0;
        for (int i = 0; i < 4; ++i) {
            CImage view;
            ASSERT_TRUE(LoadImageFile(out.views[i].path, view));
            ASSERT_EQ(static_cast<int>(view.GetWidth()), c.width);
            ASSERT_EQ(static_cast<int>(view.GetHeight()), c.height);
            const double x = MarkerX(view);
            ASSERT_GT(x, 0) << c.width << " view " << i;
            const double aligned = x * scale - out.views[i].fixedX;
            if (i == 0)
                aligned0 = aligned;
            EXPECT_NEAR(aligned, aligned0, 1.0) << c.width << "x" << c.height << " view " << i;
        }
        // The camera really travelled: the marker moved across the views.
        EXPECT_GT(out.views[0].fixedX - out.views[3].fixedX, 4) << c.width;
    }
}

TEST(ViewExport, OrbitKeepsTheFixedPointAndTheViewItsOwnSize) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, -76, MarkerTexel);
    gl.Frame();
    const std::string base = (fs::path(::testing::TempDir()) / "orbit").string();
    const RenderedViews out = RenderViews(gl.viewport, {base, 5, 900, 700, 30.0f});
    ASSERT_TRUE(out.rendered);
    for (const ExportedView& v : out.views) {
        EXPECT_EQ(v.fixedX, 0);
        EXPECT_TRUE(v.saved);
    }
    // Back to the view's own size and to the preview camera.
    EXPECT_EQ(gl.viewport.width, kTestWidth);
    EXPECT_EQ(gl.viewport.height, kTestHeight);
    EXPECT_FALSE(gl.viewport.Offscreen());
    EXPECT_FLOAT_EQ(gl.viewport.previewPosition, -2);
    CImage frame;
    ASSERT_TRUE(gl.viewport.ReadScreen(frame));
    EXPECT_EQ(frame.GetWidth(), static_cast<uint32_t>(kTestWidth));
    // A size no frame buffer takes renders nothing.
    const RenderedViews none = RenderViews(gl.viewport, {base + "x", 2, 100000, 10, 50.0f});
    EXPECT_FALSE(none.rendered);
    EXPECT_TRUE(none.views.empty());
    EXPECT_FALSE(fs::exists(base + "x0.bmp"));
    EXPECT_EQ(gl.viewport.width, kTestWidth);
}

TEST(ViewExport, SizeForAPrintAt300PixelsPerInch) {
    const struct {
        float widthCm, heightCm;
        int width, height;
    } cases[] = {
        {14, 10, 1654, 1310},    // the width needs more: 14 cm = 1654 pixels
        {10, 14, 2090, 1654},    // the height sets the scale
        {100, 100, 8192, 6485},  // capped, proportions kept
    };
    for (const auto& c : cases) {
        const ViewPixels size = ViewSizeForPrint(c.widthCm, c.heightCm, 619, 490, 8192);
        EXPECT_EQ(size.width, c.width) << c.widthCm;
        EXPECT_EQ(size.height, c.height) << c.widthCm;
    }
}

// With display scaling the view keeps its own pixels; the frame buffer has
// ratio times as many along each side, and the frame fills it.
TEST(ViewportScaling, FrameFillsTheDevicePixelsAndPicksStayInViewPixels) {
    OffscreenTarget doubled(2 * kTestWidth, 2 * kTestHeight);
    LayerList layers;
    Viewport viewport(&doubled, kTestWidth, kTestHeight, &layers);
    viewport.SetDevicePixelRatio(2);
    ASSERT_TRUE(viewport.CreateContext());
    AddPaintedLayer(layers, 195, 100, 0, [](int, int) { return Solid(0, 0, 255); });
    viewport.CreateLayerTexture(0);
    viewport.SetViewMode(VIEW_2D);
    viewport.Render();
    CImage frame;
    ASSERT_TRUE(viewport.ReadScreen(frame));
    ASSERT_EQ(frame.GetWidth(), static_cast<uint32_t>(2 * kTestWidth));
    // The fixed-point marker at plan (220, 100): device pixels (440, 2 h - 200).
    EXPECT_TRUE(Near(At(frame, 440, 2 * kTestHeight - 200), 255, 0, 0, 0));
    // The preview's centre picks the layer there.
    viewport.SetPickPosition(350 + 128, kTestHeight - (150 + 96));
    viewport.PickInPreview();
    EXPECT_EQ(viewport.pickedHeightHandle, 0);
    SharedTarget();  // the other tests draw on the shared target again
}

// A removed layer's texture goes with it, unless another layer still shows it.
TEST(ViewportTextures, RemovedLayersGiveTheirTexturesBack) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(0, 0, 255); });
    AddPaintedLayer(gl.layers, 195, 90, 0, [](int, int) { return Solid(0, 255, 0); });
    std::string clone;
    ASSERT_TRUE(gl.layers.CloneLayer(0, clone));
    gl.Frame();
    auto names = [&gl] {
        std::vector<unsigned> out;
        for (int i = 0; i < gl.layers.Count(); ++i)
            out.push_back(gl.layers.GetLayer(i)->TextureId());
        return out;
    };
    const std::vector<unsigned> before = names();
    ASSERT_TRUE(glIsTexture(before[0]) && glIsTexture(before[1]));
    ASSERT_TRUE(gl.layers.RemoveLayer(1));
    gl.viewport.ReleaseUnusedTextures(before);
    EXPECT_FALSE(glIsTexture(before[1]));
    EXPECT_TRUE(glIsTexture(before[0]));
    ASSERT_TRUE(gl.layers.RemoveLayer(1));  // the clone: its source still shows the texture
    gl.viewport.ReleaseUnusedTextures(before);
    EXPECT_TRUE(glIsTexture(before[0]));
}

}  // namespace
}  // namespace pelorin
