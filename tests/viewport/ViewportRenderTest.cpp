// Frames of the scene, plan and image passes checked against what the
// geometry says: where a layer must appear, in which colours, in which order.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GlHeaders.h"
#include "ImageFile.h"
#include "UserMessages.h"
#include "ViewportTestSupport.h"

namespace pelorin {
namespace {

using namespace test;

constexpr int kCx = kTestWidth / 2;   // the view centre: window x 320
constexpr int kCy = kTestHeight / 2;  // picture row of the horizon (eye height)

// Left half red, right half green, the top 112 rows cut out (magenta key).
Rgba HalvesWithCutTop(int row, int column) {
    if (row >= 400)
        return Solid(255, 0, 255, 0);
    return column < 256 ? Solid(255, 0, 0) : Solid(0, 255, 0);
}

// The first and last columns of row y whose colour differs from background.
std::pair<int, int> CoveredSpan(const CStdImage& frame, int y, Pixel background) {
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(frame.GetWidth()); ++x) {
        if (!Near(At(frame, x, y), background.r, background.g, background.b, 0)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The window x (from the view centre) of world point (x, z) seen from the eye.
double ProjectX(double x, double z) {
    return FocalPixels() * x / -z;
}

TEST(ViewportScene, OpaqueLayerOnTheLineOfSightShowsItsTexels) {
    GlViewport gl;
    // Plan x 195: the 512-unit quad is centred on the line of sight; plan
    // y 100: 1000 units away. Its bottom is 180 units below the eye.
    AddPaintedLayer(gl.layers, 195, 100, 0, HalvesWithCutTop);
    const CImage frame = gl.Frame();
    EXPECT_TRUE(Near(At(frame, kCx - 5, kCy), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, kCx + 5, kCy), 0, 255, 0));
    // Texel row 400 is 220 units above the eye; above it the background.
    const int cut = static_cast<int>(FocalPixels() * 220 / 1000);
    EXPECT_TRUE(Near(At(frame, kCx - 5, kCy - cut + 3), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, kCx - 5, kCy - cut - 3), 128, 128, 128));
    // The quad's sides at x = +-256 units.
    const auto [first, last] = CoveredSpan(frame, kCy, At(frame, 0, 0));
    EXPECT_NEAR(first, kCx - ProjectX(256, -1000), 1.0);
    EXPECT_NEAR(last + 1, kCx + ProjectX(256, -1000), 1.0);
}

TEST(ViewportScene, BackgroundColourIsBytesOver256) {
    GlViewport gl;
    gl.viewport.SetBackgroundColour(255, 255, 255);
    EXPECT_FLOAT_EQ(gl.viewport.backgroundColour[0], 255.0f / 256.0f);
    const CImage frame = gl.Frame();
    // 255/256 of full scale is 254 in an 8-bit buffer, not 255.
    EXPECT_TRUE(Near(At(frame, 10, 10), 254, 254, 254, 0));
    gl.viewport.SetBackgroundColour(0, 128, 255);
    const CImage image = gl.Frame(VIEW_IMAGE);  // the image view clears with it too
    EXPECT_TRUE(Near(At(image, 3, 3), 0, 128, 254, 1));
}

// The layer stands on the fixed point (plan distance 100); the scene turns
// about the vertical line through the layer's centre.
TEST(ViewportScene, OrbitTurnsTheSceneAboutTheFixedPoint) {
    const struct {
        int slider;
        double degrees;
    } cases[] = {{0, 5}, {50, 0}, {100, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        GlViewport gl;
        AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(255, 0, 0); });
        gl.viewport.SetPreviewPosition(static_cast<float>(c.slider));
        const CImage frame = gl.Frame();
        // Turning by +a (counter-clockwise from above) takes the right edge
        // away from the eye and brings the left edge nearer.
        const double a = c.degrees * std::numbers::pi / 180;
        const double right = ProjectX(256 * std::cos(a), -1000 - 256 * std::sin(a));
        const double left = ProjectX(-256 * std::cos(a), -1000 + 256 * std::sin(a));
        const auto [first, last] = CoveredSpan(frame, kCy, At(frame, 0, 0));
        EXPECT_NEAR(first, kCx + left, 1.0);
        EXPECT_NEAR(last + 1, kCx + right, 1.0);
    }
}

TEST(ViewportScene, TravellingShiftsTenScaleUnitsPerStep) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(255, 0, 0); });
    gl.viewport.SetCameraMode(false);
    gl.viewport.SetTravelScale(20);  // s = 2
    EXPECT_FLOAT_EQ(gl.viewport.travelScale, 2.0f);
    gl.viewport.SetPreviewPosition(100);  // p = 5: the scene moves 100 units left
    const CImage frame = gl.Frame();
    const auto [first, last] = CoveredSpan(frame, kCy, At(frame, 0, 0));
    EXPECT_NEAR(first, kCx + ProjectX(-356, -1000), 1.0);
    EXPECT_NEAR(last + 1, kCx + ProjectX(156, -1000), 1.0);
}

TEST(ViewportScene, GroundLiesBelowTheHorizon) {
    GlViewport gl;
    const std::string ground = ::testing::TempDir() + "/viewport_ground.bmp";
    ASSERT_TRUE(CImage(16, 16, 24, 0x0000FF).Save(ground));
    ASSERT_TRUE(gl.viewport.LoadGroundTexture(ground));
    gl.viewport.groundEnabled = true;
    gl.viewport.groundCount = 1;  // one tile of 2000 x 2000 units
    const CImage frame = gl.Frame();
    // The ground ends 2000 units away, 180 units below the eye.
    const int farEdge = static_cast<int>(FocalPixels() * 180 / 2000);
    EXPECT_TRUE(Near(At(frame, kCx, kCy + farEdge + 3), 0, 0, 255));
    EXPECT_TRUE(Near(At(frame, kCx, kTestHeight - 1), 0, 0, 255));
    EXPECT_TRUE(Near(At(frame, kCx, kCy + farEdge - 3), 128, 128, 128));
    EXPECT_TRUE(Near(At(frame, kCx, kCy - 5), 128, 128, 128));
    gl.viewport.groundEnabled = false;
    EXPECT_TRUE(Near(At(gl.Frame(), kCx, kTestHeight - 1), 128, 128, 128));
}

// A ground picture of any proportions covers its tiles edge to edge: from the
// view's bottom to the ground's far edge there is ground only, at any tiling.
TEST(ViewportScene, GroundTilesMeetWhateverThePicturesProportions) {
    GlViewport gl;
    const std::string ground = ::testing::TempDir() + "/viewport_ground_43.bmp";
    ASSERT_TRUE(CImage(64, 48, 24, 0x0000FF).Save(ground));
    ASSERT_TRUE(gl.viewport.LoadGroundTexture(ground));
    gl.viewport.groundEnabled = true;
    const int farEdge = static_cast<int>(FocalPixels() * 180 / 2000);
    for (float count : {1.0f, 3.0f, 7.0f}) {
        gl.viewport.groundCount = count;
        const CImage frame = gl.Frame();
        int holes = 0;
        for (int y = kCy + farEdge + 3; y < kTestHeight; ++y)
            for (int x : {kCx / 3, kCx, kCx + kCx / 2})
                holes += !Near(At(frame, x, y), 0, 0, 255);
        EXPECT_EQ(holes, 0) << count << " tiles a side";
    }
}

// Three half-transparent layers filling the view: the one drawn last is on top.
TEST(ViewportScene, LayersAreBlendedFarthestFirst) {
    auto blend = [](double under, double over) { return over * 128 / 255 + under * 127 / 255; };
    const struct {
        float d0, d1, d2;
        int order[3];
    } cases[] = {{5, 5, 7, {2, 1, 0}}, {5, 7, 5, {1, 0, 2}}};
    const Pixel colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const auto& c : cases) {
        GlViewport gl;
        const float d[3] = {c.d0, c.d1, c.d2};
        for (int i = 0; i < 3; ++i) {
            const Pixel p = colours[i];
            AddPaintedLayer(gl.layers, 195, d[i], 0, [p](int, int) {
                return Solid(static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g),
                             static_cast<uint8_t>(p.b), 128);
            });
        }
        double r = 128, g = 128, b = 128;
        for (int k : c.order) {
            r = blend(r, colours[k].r);
            g = blend(g, colours[k].g);
            b = blend(b, colours[k].b);
        }
        const Pixel got = At(gl.Frame(), kCx, kCy);
        EXPECT_TRUE(Near(got, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), 3))
            << got.r << " " << got.g << " " << got.b << " want " << r << " " << g << " " << b;
    }
}

// No fixed limit on the layers drawn: the 102nd layer, the nearest, is on top.
TEST(ViewportScene, MoreThanAHundredLayersAreDrawn) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 200, 0, [](int, int) { return Solid(255, 0, 0); });
    std::string name;
    for (int i = 0; i < 100; ++i) {  // clones share the picture and its texture
        ASSERT_TRUE(gl.layers.CloneLayer(0, name));
        gl.layers.GetLayer(gl.layers.Count() - 1)->position = {195, 150.0f - i * 0.1f, 0};
    }
    AddPaintedLayer(gl.layers, 195, 10, 0, [](int, int) { return Solid(0, 0, 255); });
    ASSERT_EQ(gl.layers.Count(), 102);
    EXPECT_TRUE(Near(At(gl.Frame(), kCx, kCy), 0, 0, 255));
}

TEST(ViewportScene, HiddenLayerIsDrawnInNoPass) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(10, 200, 230); });
    gl.layers.GetLayer(0)->visible = 0;
    gl.viewport.SelectLayer(0);
    gl.viewport.pickedBar = 0;  // would show its thumbnail in the plan
    for (int mode : {VIEW_3D, VIEW_IMAGE, VIEW_2D}) {
        const CImage frame = gl.Frame(mode);
        for (uint32_t y = 0; y < frame.GetHeight(); y += 3)
            for (uint32_t x = 0; x < frame.GetWidth(); x += 3)
                ASSERT_FALSE(Near(At(frame, x, y), 10, 200, 230, 30))
                    << mode << " " << x << "," << y;
    }
}

TEST(ViewportScene, SequenceBackdropIgnoresTheCamera) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 217, 100, 0, [](int r, int c) {
        return Solid(static_cast<uint8_t>(c / 2), static_cast<uint8_t>(r / 2), 90);
    });
    gl.layers.GetLayer(0)->isSequence = 1;
    gl.viewport.SetPreviewPosition(0);
    const CImage left = gl.Frame();
    gl.viewport.SetPreviewPosition(100);
    gl.viewport.SetCameraHeight(40);
    EXPECT_TRUE(left.SameContent(gl.Frame()));
    // The backdrop covers the view's height (its half-height 512 at 1000 units).
    EXPECT_EQ(At(left, kCx, 0).b, 90);
    EXPECT_EQ(At(left, kCx, kTestHeight - 1).b, 90);
    EXPECT_EQ(At(left, kCx, kCy).r, 128);  // texel column 256 at the centre
}

TEST(ViewportScene, ClonesShareTheirSourcesTexture) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(255, 0, 0); });
    gl.viewport.CreateLayerTexture(0);
    std::string name;
    ASSERT_TRUE(gl.layers.CloneLayer(0, name));
    gl.viewport.CreateLayerTexture(1);
    EXPECT_NE(gl.layers.GetLayer(0)->TextureId(), 0u);
    EXPECT_EQ(gl.layers.GetLayer(1)->TextureId(), gl.layers.GetLayer(0)->TextureId());
}

// A clone's brightness, contrast and transparency show on the clone alone,
// whatever the order in which the two were uploaded; a clone of the same look
// keeps sharing its source's texture.
TEST(ViewportScene, ACloneAndItsSourceEachShowTheirOwnLook) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(200, 100, 50); });
    const CImage alone = gl.Frame();
    // Frames as they are, without the uploads Frame() makes.
    auto shot = [&gl] {
        gl.viewport.Render();
        CImage frame;
        EXPECT_TRUE(gl.viewport.ReadScreen(frame));
        return frame;
    };
    std::string name;
    ASSERT_TRUE(gl.layers.CloneLayer(0, name));
    SceneLayer& clone = *gl.layers.GetLayer(1);
    clone.position = {195, 100, 0};
    clone.visible = 0;
    gl.viewport.SetBrightness(1, 100);
    gl.viewport.SetTransparency(1, 50);
    EXPECT_TRUE(alone.SameContent(shot()));
    const std::vector<std::vector<int>> orders = {{1, 0}, {0, 1}, {1}};
    for (const std::vector<int>& order : orders) {
        for (int index : order)
            gl.viewport.UploadLayerTexels(index);
        EXPECT_TRUE(alone.SameContent(shot())) << "uploads in order of " << order.size();
    }
    // Shown, the clone stands in front of its source with its own look: twice
    // as bright, half transparent over the source.
    clone.visible = 1;
    clone.position = {195, 99, 0};
    const Pixel both = At(shot(), kCx, kCy);
    EXPECT_TRUE(Near(both, (255 * 128 + 200 * 127) / 255, (200 * 128 + 100 * 127) / 255,
                     (100 * 128 + 50 * 127) / 255, 2))
        << both.r << " " << both.g << " " << both.b;
    // The same look again: the clone draws with the shared texture.
    gl.viewport.SetBrightness(1, 50);
    gl.viewport.SetTransparency(1, 0);
    EXPECT_TRUE(Near(At(shot(), kCx, kCy), 200, 100, 50, 1));
}

// One upload per change: one per new layer, none for a clone, none for a
// render, one per sequence layer whose image changes.
TEST(ViewportScene, EveryChangeIsUploadedOnce) {
    GlViewport gl;
    const std::string dir = ::testing::TempDir();
    std::string pip = "Title: s\nsub 0 0 0 0\nmode 0\ndim 14 10\nlens 62.4\nflip 1\n";
    for (int i = 0; i < 3; ++i) {
        const std::string frame = dir + "/upload_frame" + std::to_string(i) + ".bmp";
        ASSERT_TRUE(CImage(8, 8, 24, 0x102030u * i).Save(frame));
        pip += "name " + frame + "\n";
    }
    const std::string pipPath = dir + "/upload_sequence.pip";
    FILE* f = std::fopen(pipPath.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(pip.c_str(), f);
    std::fclose(f);

    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(1, 2, 3); });
    ASSERT_EQ(gl.layers.AddLayer(pipPath, pipPath, 512, 512, LAYER_SEQUENCE), 0);
    std::string name;
    ASSERT_TRUE(gl.layers.CloneLayer(0, name));
    const long before = gl.viewport.TextureUploads();
    for (int i = 0; i < gl.layers.Count(); ++i)
        gl.viewport.CreateLayerTexture(i);
    EXPECT_EQ(gl.viewport.TextureUploads() - before, 2);
    gl.viewport.SetViewMode(VIEW_3D);
    gl.viewport.Render();
    gl.viewport.SetViewMode(VIEW_2D);
    gl.viewport.Render();
    EXPECT_EQ(gl.viewport.TextureUploads() - before, 2);
    gl.viewport.ShowSequenceFrame(2);
    EXPECT_EQ(gl.viewport.TextureUploads() - before, 3);
    gl.viewport.UploadLayerTexture(1);
    EXPECT_EQ(gl.viewport.TextureUploads() - before, 4);
}

// Uploads neither depend on nor change the pixel-transfer state around them,
// and brightness and contrast change the texture, not the texels.
TEST(ViewportScene, UploadsKeepThePixelTransferStateToThemselves) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(200, 100, 50); });
    glPixelTransferf(GL_RED_SCALE, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.5f);
    const CImage frame = gl.Frame();
    GLfloat scale = 1, bias = 0;
    glGetFloatv(GL_RED_SCALE, &scale);
    glGetFloatv(GL_GREEN_BIAS, &bias);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    EXPECT_EQ(scale, 0.0f);
    EXPECT_EQ(bias, 0.5f);
    EXPECT_TRUE(Near(At(frame, kCx, kCy), 200, 100, 50, 1));

    gl.viewport.SetBrightness(0, 75);  // scale 1.5
    const CImage brighter = gl.Frame();
    EXPECT_TRUE(Near(At(brighter, kCx, kCy), 255, 150, 75, 1));
    EXPECT_EQ(gl.layers.GetLayer(0)->Pixels()->Get(256, 256), Solid(200, 100, 50));
}

TEST(ViewportScene, TextIsDrawnInItsColourAndOnlyBelowCode128) {
    GlViewport gl;
    gl.viewport.BuildFont("DejaVu Sans", 30);
    ASSERT_NE(gl.viewport.fontListBase, 0u);
    ASSERT_EQ(gl.layers.AddLayer("H", "H", 512, 512, LAYER_TEXT, Rgb{0, 0, 255}), 0);
    // Baseline at eye height, 100 units away, starting 25.6 units left of the
    // line of sight: an "H" of 50 units per em reaches above the centre.
    gl.layers.GetLayer(0)->position = {217.5f, 10, 180};
    auto countBlue = [](const CImage& frame) {
        int n = 0;
        for (uint32_t y = 0; y < frame.GetHeight(); ++y)
            for (uint32_t x = 0; x < frame.GetWidth(); ++x) {
                const Pixel p = At(frame, x, y);
                n += p.b > 200 && p.r < 60 && p.g < 60;
            }
        return n;
    };
    const CImage letter = gl.Frame();
    EXPECT_GT(countBlue(letter), 2000);
    // The letters stand on the baseline at eye height: nothing below it.
    for (uint32_t y = kCy + 1; y < letter.GetHeight(); ++y)
        for (uint32_t x = 0; x < letter.GetWidth(); ++x)
            ASSERT_TRUE(Near(At(letter, x, y), 128, 128, 128, 0)) << x << "," << y;

    gl.layers.GetLayer(0)->text = "H\xC9\xE9";
    EXPECT_TRUE(gl.Frame().SameContent(letter));
    gl.layers.GetLayer(0)->text = "\xC9\xE9\xFF";
    EXPECT_EQ(countBlue(gl.Frame()), 0);
}

TEST(ViewportScene, FontStylesAndDepthRebuildTheLists) {
    GlViewport gl;
    gl.viewport.BuildFont("Arial", 30);
    const unsigned first = gl.viewport.fontListBase;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(gl.viewport.fontFace, "Arial");
    gl.viewport.ChangeTextDepth(5.7f);
    EXPECT_EQ(gl.viewport.textDepth, 35);
    gl.viewport.SetFontStyle(true, true, true);
    EXPECT_TRUE(gl.viewport.fontBold && gl.viewport.fontItalic && gl.viewport.fontUnderline);
    gl.viewport.SetFontFace("Courier New");
    EXPECT_EQ(gl.viewport.fontFace, "Courier New");
    EXPECT_TRUE(glIsList(gl.viewport.fontListBase + 'A'));
}

TEST(ViewportScene, SaveScreenEqualsTheFrame) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 170, 60, 40, [](int r, int c) {
        return Solid(static_cast<uint8_t>(r), static_cast<uint8_t>(c), static_cast<uint8_t>(r ^ c),
                     (r / 64) % 2 ? 255 : 0);
    });
    gl.viewport.SetPreviewPosition(20);
    const CImage frame = gl.Frame();
    const std::string path = ::testing::TempDir() + "/viewport_screen.bmp";
    ASSERT_TRUE(gl.viewport.SaveScreen(path));
    CImage saved;
    ASSERT_TRUE(LoadImageFile(path, saved));
    EXPECT_TRUE(saved.SameContent(frame));
}

TEST(ViewportPlan, PlanShowsTheFixedPointConeAndBars) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 30, 200, 0, [](int, int) { return Solid(255, 0, 0); });
    gl.viewport.pickedBar = 0;
    const CImage frame = gl.Frame(VIEW_2D);
    const auto row = [](double fromBottom) {
        return kTestHeight - 1 - static_cast<int>(fromBottom);
    };
    EXPECT_TRUE(Near(At(frame, 220, row(100)), 255, 0, 0, 0));      // fixed point
    EXPECT_TRUE(Near(At(frame, 220, row(300)), 200, 200, 200, 0));  // middle of the cone
    EXPECT_TRUE(Near(At(frame, 55, row(202)), 200, 100, 100, 0));   // the picked bar
    EXPECT_TRUE(Near(At(frame, 88, row(202)), 255, 255, 255, 0));   // its end handle (scales)
    EXPECT_TRUE(Near(At(frame, 22, row(202)), 0, 100, 0, 0));       // its height diamond
    EXPECT_TRUE(Near(At(frame, 630, 10), 153, 153, 153, 1));        // plan background 0.6
}

TEST(ViewportImage, CurrentLayerLiesFlatUnderZoomAndPan) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 30, 100, 0, [](int r, int c) {
        if (c < 100)
            return Solid(255, 0, 255, 0);
        return r < 256 ? Solid(255, 0, 0) : Solid(0, 0, 255);
    });
    gl.viewport.SelectLayer(0);
    CImage frame = gl.Frame(VIEW_IMAGE);
    // Texel (row r, column c) at window (w/2 - 256 + c, h/2 - 256 + r).
    EXPECT_TRUE(Near(At(frame, kCx + 10, kCy + 10), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, kCx + 10, kCy - 10), 0, 0, 255));
    // Transparent texels show the view's background (grid lines aside).
    EXPECT_TRUE(Near(At(frame, kCx - 256 + 50, kCy + 10), 128, 128, 128, 0));
    EXPECT_TRUE(Near(At(frame, kCx - 256 + 50, kCy - 170), 128, 128, 128, 0));

    gl.viewport.SetImageZoom(0.01f);
    EXPECT_FLOAT_EQ(gl.viewport.tools.view.imageZoom, 0.05f);
    gl.viewport.SetImageZoom(2.0f);
    gl.viewport.PanImage(200, 0);  // 100 texels right
    frame = gl.Frame(VIEW_IMAGE);
    // Window x of texel column c: w/2 + 2 (c - 256 + pan).
    EXPECT_TRUE(Near(At(frame, kCx + 2 * (300 - 156), kCy + 4), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, kCx + 2 * (90 - 156), kCy + 4), 128, 128, 128, 0));
    EXPECT_TRUE(Near(At(frame, kCx + 2 * (110 - 156), kCy + 4), 255, 0, 0));
}

TEST(ViewportImage, SelectionMaskShowsOverThePicture) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 30, 100, 0, [](int, int) { return Solid(0, 0, 0); });
    gl.viewport.SelectLayer(0);
    gl.viewport.tools.localSelection = false;
    gl.viewport.SetSelectionTolerance(0, 0, 0, 0);
    gl.viewport.SelectByColour(0);  // reference colour black: every texel
    const Pixel p = At(gl.Frame(VIEW_IMAGE), kCx, kCy);
    // Translucent magenta (alpha 150) over black.
    EXPECT_TRUE(Near(p, 150, 0, 150, 2)) << p.r << " " << p.g << " " << p.b;
    gl.viewport.ClearSelection();
    gl.viewport.UploadSelectionMask();
    EXPECT_TRUE(Near(At(gl.Frame(VIEW_IMAGE), kCx, kCy), 0, 0, 0));
}

TEST(ViewportImage, BrushSquareWhilePainting) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 30, 100, 0, [](int, int) { return Solid(0, 0, 0); });
    gl.viewport.SelectLayer(0);
    gl.viewport.SetMousePosition(kCx, kCy);  // y from the top
    gl.viewport.PaintAt(256, 256, 10, 10, Rgb{255, 0, 0}, 1);
    EXPECT_EQ(gl.layers.GetLayer(0)->Pixels()->Get(256, 256), Solid(255, 0, 0));
    const CImage frame = gl.Frame(VIEW_IMAGE);
    // The white square of the brush covers the painted texels.
    EXPECT_TRUE(Near(At(frame, kCx, kCy), 255, 255, 255, 0));
    gl.viewport.tools.painting = false;
    EXPECT_TRUE(Near(At(gl.Frame(VIEW_IMAGE), kCx, kCy - 1), 255, 0, 0));
}

TEST(ViewportContext, NoSurfaceMeansNoContextAndNoDrawing) {
    LayerList layers;
    Viewport viewport(nullptr, 100, 100, &layers);
    RecordingMessageSink messages;
    EXPECT_FALSE(viewport.CreateContext());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Unable to get DC"});
    EXPECT_EQ(viewport.Render(), 1);
    CImage frame;
    EXPECT_FALSE(viewport.ReadScreen(frame));
    viewport.PickInPreview();
    EXPECT_EQ(viewport.pickedHeightHandle, -1);
}

}  // namespace
}  // namespace pelorin
