// The texel tools: brush, eyedropper, selections, fills, mirror, transpose,
// transparency, undo, and the picture uploaded with brightness and contrast.
#include <gtest/gtest.h>

#include <memory>

#include "LayerList.h"
#include "TexelTools.h"
#include "UploadPicture.h"

namespace pelorin {
namespace {

// Texel bytes that differ everywhere, so any misplaced texel shows.
void FillPattern(TexelPicture& t) {
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c)
            t.Set(r, c,
                  {static_cast<uint8_t>(r), static_cast<uint8_t>(c), static_cast<uint8_t>(r ^ c),
                   static_cast<uint8_t>((r + c) % 3 ? 255 : 0)});
}

// Layers with texels of their own, made without files.
class TexelToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(layers.AddLayer("t", "t", 512, 512, LAYER_TEXT), 0);
            SceneLayer& layer = *layers.GetLayer(i);
            layer.isImage = 1;
            layer.texels = std::make_shared<LayerTexels>();
            FillPattern(layer.texels->pixels);
        }
        tools.currentLayer = 0;
    }
    TexelPicture& Texels(int i) { return *layers.GetLayer(i)->Pixels(); }

    LayerList layers;
    TexelTools tools{&layers};
};

TEST_F(TexelToolsTest, BrushCoversTwoHalfWidthsAboutThePoint) {
    const TexelPicture before = Texels(0);
    EXPECT_TRUE(tools.PaintAt(256, 256, 4, 4, Rgb{9, 8, 7}, BRUSH_PAINT));
    EXPECT_TRUE(tools.painting);
    EXPECT_EQ(tools.brushSize, 4);
    for (int r = 250; r < 262; ++r)
        for (int c = 250; c < 262; ++c) {
            const bool inside = r >= 254 && r <= 257 && c >= 254 && c <= 257;
            EXPECT_EQ(Texels(0).Get(r, c), (inside ? Rgba{9, 8, 7, 255} : before.Get(r, c)))
                << r << "," << c;
        }

    const TexelPicture painted = Texels(0);
    EXPECT_FALSE(tools.PaintAt(256, 256, 1, 1, Rgb{1, 1, 1}, BRUSH_PAINT));
    EXPECT_EQ(Texels(0), painted);

    tools.PaintAt(100, 100, 2, 2, Rgb{}, BRUSH_MAGENTA);  // texel column 99..100, row 411..412
    EXPECT_EQ(Texels(0).Get(411, 99), (Rgba{255, 0, 255, 255}));
    tools.PaintAt(100, 100, 2, 2, Rgb{}, BRUSH_ERASE);
    EXPECT_EQ(Texels(0).Get(412, 100), (Rgba{255, 0, 255, 0}));
    // Clipped at the picture's edges, untouched outside.
    tools.PaintAt(0, 0, 50, 50, Rgb{3, 3, 3}, BRUSH_PAINT);
    EXPECT_EQ(Texels(0).Get(511, 0), (Rgba{3, 3, 3, 255}));
    EXPECT_EQ(Texels(0).Get(487, 24), (Rgba{3, 3, 3, 255}));
    EXPECT_NE(Texels(0).Get(486, 24), (Rgba{3, 3, 3, 255}));
    EXPECT_NE(Texels(0).Get(487, 25), (Rgba{3, 3, 3, 255}));
}

TEST_F(TexelToolsTest, ViewPointsFollowZoomAndPan) {
    tools.view = {2.0f, 10.0f, -4.0f};
    const TexelPoint p = ViewPointToTexel(300, 200, tools.view);
    EXPECT_EQ(p.column, 268);  // (300 - 256) / 2 - 10 + 256
    EXPECT_EQ(p.topRow, 224);  // (200 - 256) / 2 - 4 + 256
    EXPECT_EQ(p.row, 288);
    tools.PanImage(4.0f, 6.0f);
    EXPECT_EQ(tools.view.imagePanX, 12.0f);
    EXPECT_EQ(tools.view.imagePanY, -1.0f);
}

// The texel whose area holds the pixel's centre, as the image view draws it:
// the square from the view's top left, zoomed about its centre, then panned.
TEST_F(TexelToolsTest, TexelUnderAPixelIsTheOneDrawnThere) {
    const struct {
        ImageViewTransform view;
        int x, y, column, row;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0, 0, 0, 511},
        {{1.0f, 0.0f, 0.0f}, 511, 511, 511, 0},
        {{1.0f, 0.0f, 0.0f}, 256, 256, 256, 255},
        {{2.0f, 0.0f, 0.0f}, 256, 256, 256, 255},  // pixel centre 256.5: texel 256.25
        {{2.0f, 0.0f, 0.0f}, 255, 255, 255, 256},  // 255.5: texel 255.75
        {{2.0f, 10.0f, -4.0f}, 300, 200, 268, 287},
        {{0.5f, 0.0f, 0.0f}, 0, 0, -255, 767},  // outside the picture
    };
    for (const auto& c : cases) {
        const TexelPoint p = TexelUnderPoint(c.x, c.y, c.view);
        EXPECT_EQ(p.column, c.column) << c.x << "," << c.y << " zoom " << c.view.imageZoom;
        EXPECT_EQ(p.row, c.row) << c.x << "," << c.y << " zoom " << c.view.imageZoom;
    }
}

TEST_F(TexelToolsTest, EyedropperSetsTheReferenceAndAlwaysTheSeed) {
    Rgb colour;
    // Pixel row 500 from the square's top shows texel row 11 from the bottom
    // (rows 511 .. 0 from the top down).
    ASSERT_TRUE(tools.PickColourAt(10, 500, colour));  // column 10, row 11
    EXPECT_EQ(colour, (Rgb{11, 10, 11 ^ 10}));
    EXPECT_EQ(layers.GetLayer(0)->referenceColour, colour);
    EXPECT_EQ(tools.seedColumn, 10);
    EXPECT_EQ(tools.seedRow, 11);
    tools.view.imagePanX = 600.0f;
    EXPECT_FALSE(tools.PickColourAt(10, 500, colour));
    EXPECT_EQ(tools.seedColumn, -590);
    EXPECT_EQ(layers.GetLayer(0)->referenceColour, (Rgb{11, 10, 11 ^ 10}));
}

TEST_F(TexelToolsTest, ColourMatchIncludesItsBoundsAndNeedsAlpha) {
    const std::array<int, 3> tol{10, 0, 300};
    const Rgb ref{250, 100, 0};
    struct Case {
        Rgba texel;
        bool matches;
    };
    const Case cases[] = {
        {{240, 100, 0, 255}, true},  {{255, 100, 255, 1}, true}, {{239, 100, 0, 255}, false},
        {{250, 101, 0, 255}, false}, {{250, 100, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourMatches(c.texel.data(), ref, tol), c.matches);
}

// A white picture with a black square: rows and columns 100..199.
void BlackSquare(TexelPicture& t) {
    t.Fill({255, 255, 255, 255});
    for (int r = 100; r < 200; ++r)
        for (int c = 100; c < 200; ++c)
            t.Set(r, c, {0, 0, 0, 255});
}

TEST_F(TexelToolsTest, RegionSelectionOutlinesAndFillsTheSeedsArea) {
    BlackSquare(Texels(0));
    layers.GetLayer(0)->referenceColour = {0, 0, 0};
    tools.SetSelectionTolerance(5, 5, 5, 0);
    tools.seedColumn = 150;
    tools.seedRow = 150;
    ASSERT_TRUE(tools.SelectByColour(0));
    const TexelPicture& mask = tools.mask.Picture();
    // The border of the picture is yellow.
    for (int i : {0, 200, 511}) {
        for (int edge : {0, 510, 511}) {
            EXPECT_EQ(mask.Get(edge, i), SelectionMask::kBorder) << edge << "," << i;
            EXPECT_EQ(mask.Get(i, edge), SelectionMask::kBorder) << i << "," << edge;
        }
    }
    // The square's edge is traced red, its inside selected, the white outside not.
    EXPECT_EQ(mask.Get(150, 100), SelectionMask::kContour);
    EXPECT_EQ(mask.Get(150, 199), SelectionMask::kContour);
    EXPECT_EQ(mask.Get(100, 150), SelectionMask::kContour);
    EXPECT_EQ(mask.Get(199, 150), SelectionMask::kContour);
    EXPECT_TRUE(tools.mask.IsSelected(150, 150));
    EXPECT_EQ(mask.Get(150, 150)[3], SelectionMask::kSelectedAlpha);
    EXPECT_FALSE(tools.mask.IsSelected(300, 300));
    EXPECT_FALSE(tools.mask.IsSelected(150, 250));

    // The white texel just outside the square was looked at and refused.
    EXPECT_EQ(mask.Get(150, 200), SelectionMask::kBorder);
    EXPECT_FALSE(tools.mask.IsSelected(150, 200));

    // A fill changes the square (inside and contour) and nothing else: not
    // the refused texels around it, not the picture's frame.
    const TexelPicture before = Texels(0);
    ASSERT_TRUE(tools.FillSelection(0, {0, 0, 0, 0}));
    const TexelPicture& t = Texels(0);
    int changedOutside = 0;
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c) {
            const bool inSquare = r >= 100 && r < 200 && c >= 100 && c < 200;
            if (inSquare)
                EXPECT_EQ(t.Get(r, c), (Rgba{0, 0, 0, 0})) << r << "," << c;
            else if (t.Get(r, c) != before.Get(r, c))
                ++changedOutside;
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(mask.Get(150, 150), SelectionMask::kCleared);  // the mask is cleared
}

TEST_F(TexelToolsTest, InvertKeepsContourAndBorder) {
    BlackSquare(Texels(0));
    tools.seedColumn = 150;
    tools.seedRow = 150;
    tools.SelectByColour(0);
    const TexelPicture before = tools.mask.Picture();
    tools.InvertSelection(0);
    const TexelPicture& mask = tools.mask.Picture();
    EXPECT_EQ(mask.Get(150, 100), SelectionMask::kContour);
    EXPECT_EQ(mask.Get(0, 0), SelectionMask::kBorder);
    EXPECT_EQ(mask.Get(300, 300)[3], SelectionMask::kSelectedAlpha);
    EXPECT_EQ(mask.Get(150, 150)[3], 0);
    // Inverted, the square (inside and contour) is out and all else is in.
    EXPECT_FALSE(tools.mask.IsSelected(150, 150));
    EXPECT_FALSE(tools.mask.IsSelected(150, 100));
    EXPECT_TRUE(tools.mask.IsSelected(150, 200));
    EXPECT_TRUE(tools.mask.IsSelected(0, 0));
    tools.InvertSelection(0);
    EXPECT_EQ(mask, before);
    EXPECT_TRUE(tools.mask.IsSelected(150, 100));
}

TEST_F(TexelToolsTest, SeedsOutsideOrOnRowZeroDrawOnlyTheBorder) {
    BlackSquare(Texels(0));
    for (const auto& [column, row] : {std::pair{-5, 150}, std::pair{150, 0}, std::pair{600, 3}}) {
        tools.seedColumn = column;
        tools.seedRow = row;
        tools.SelectByColour(0);
        EXPECT_EQ(tools.mask.Picture().Get(150, 100), SelectionMask::kCleared);
        EXPECT_EQ(tools.mask.Picture().Get(150, 150), SelectionMask::kCleared);
        EXPECT_EQ(tools.mask.Picture().Get(0, 7), SelectionMask::kBorder);
    }
}

TEST_F(TexelToolsTest, SelectionOverTheWholePicture) {
    BlackSquare(Texels(0));
    Texels(0).Set(300, 300, {2, 2, 2, 255});
    Texels(0).Set(150, 150, {0, 0, 0, 0});  // transparent: never matches
    tools.localSelection = false;
    tools.SetSelectionTolerance(2, 2, 2, 0);
    tools.SelectByColour(0);
    EXPECT_TRUE(tools.mask.IsSelected(120, 120));
    EXPECT_TRUE(tools.mask.IsSelected(300, 300));
    EXPECT_FALSE(tools.mask.IsSelected(150, 150));
    EXPECT_FALSE(tools.mask.IsSelected(0, 0));
    tools.FillSelection(1, {1, 2, 3, 4});  // the mask applies to any layer
    EXPECT_EQ(Texels(1).Get(300, 300), (Rgba{1, 2, 3, 4}));
}

TEST_F(TexelToolsTest, MirrorAndTransposeUndoThemselves) {
    const TexelPicture original = Texels(0);
    tools.MirrorLayer(0);
    EXPECT_EQ(Texels(0).Get(7, 0), original.Get(7, 511));
    EXPECT_EQ(Texels(0).Get(7, 300), original.Get(7, 211));
    tools.MirrorLayer(0);
    EXPECT_EQ(Texels(0), original);
    tools.RotateLayer(0);
    EXPECT_EQ(Texels(0).Get(3, 400), original.Get(400, 3));
    tools.RotateLayer(0);
    EXPECT_EQ(Texels(0), original);
}

TEST_F(TexelToolsTest, TransparencyLowersOnlyVisibleTexelsOfTheLayersOwnPicture) {
    // A clone of layer 0 shares its texels: the transparency of either must
    // not reach the other.
    std::string cloneName;
    ASSERT_TRUE(layers.CloneLayer(0, cloneName));
    const TexelPicture original = Texels(0);
    EXPECT_TRUE(tools.SetTransparency(0, 50));
    EXPECT_EQ(tools.GetTransparency(0), 127);
    EXPECT_EQ(Texels(0), original);  // the shared texels stay as they are
    TexelPicture shown;
    ASSERT_TRUE(MakeLayerUploadPicture(*layers.GetLayer(0), shown));
    EXPECT_EQ(shown.Get(0, 1)[3], 127);
    EXPECT_EQ(shown.Get(0, 0)[3], 0);
    ASSERT_TRUE(MakeLayerUploadPicture(*layers.GetLayer(3), shown));
    EXPECT_EQ(shown, original);  // the clone keeps its own look
    EXPECT_FALSE(tools.SetTransparency(0, 100));
    EXPECT_EQ(tools.GetTransparency(0), 127);
    EXPECT_EQ(AlphaForTransparency(127), 127);  // from a scene file
    EXPECT_EQ(AlphaForTransparency(0), -1);
}

TEST_F(TexelToolsTest, UndoGoesBackThroughTheLastTwentyChangesOfAnyLayer) {
    const TexelPicture original0 = Texels(0), original2 = Texels(2);
    // Two strokes on layer 2, one on layer 0, newest last.
    tools.currentLayer = 2;
    tools.SaveUndo(2);
    tools.PaintAt(256, 256, 20, 20, Rgb{1, 1, 1}, BRUSH_PAINT);
    const TexelPicture firstStroke = Texels(2);
    tools.SaveUndo(2);
    tools.PaintAt(100, 100, 20, 20, Rgb{2, 2, 2}, BRUSH_PAINT);
    tools.currentLayer = 0;
    tools.SaveUndo(0);
    tools.PaintAt(50, 50, 20, 20, Rgb{3, 3, 3}, BRUSH_PAINT);
    EXPECT_EQ(tools.Undo(), 0);
    EXPECT_EQ(Texels(0), original0);
    EXPECT_EQ(tools.Undo(), 2);
    EXPECT_EQ(Texels(2), firstStroke);
    EXPECT_EQ(tools.Undo(), 2);
    EXPECT_EQ(Texels(2), original2);
    EXPECT_EQ(tools.Undo(), -1);
    EXPECT_EQ(Texels(2), original2);

    // Twenty-five changes keep the last twenty.
    for (int i = 0; i < 25; ++i) {
        tools.SaveUndo(1);
        tools.currentLayer = 1;
        tools.PaintAt(256, 256, 4, 4, Rgb{static_cast<uint8_t>(i), 0, 0}, BRUSH_PAINT);
    }
    EXPECT_EQ(tools.UndoLevels(), TexelTools::kUndoLevels);
    int undone = 0;
    while (tools.Undo() >= 0)
        ++undone;
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(Texels(1).Get(256, 256)[0], 4);  // as after the fifth change

    // The changes of a removed layer are passed over; a layer that moved to
    // a lower index gets its own back.
    tools.SaveUndo(2);
    tools.currentLayer = 2;
    tools.PaintAt(256, 256, 20, 20, Rgb{9, 9, 9}, BRUSH_PAINT);
    tools.SaveUndo(1);
    ASSERT_TRUE(layers.RemoveLayer(1));
    EXPECT_EQ(tools.Undo(), 1);
    EXPECT_EQ(Texels(1), original2);
}

TEST_F(TexelToolsTest, ToolsMarkTheTexelsEdited) {
    EXPECT_FALSE(layers.GetLayer(0)->texels->edited);
    tools.SetTransparency(0, 30);
    tools.SetBrightness(0, 70);
    EXPECT_FALSE(layers.GetLayer(0)->texels->edited);  // the look is not the picture
    tools.MirrorLayer(0);
    EXPECT_TRUE(layers.GetLayer(0)->texels->edited);
    EXPECT_FALSE(layers.GetLayer(1)->texels->edited);
    tools.currentLayer = 1;
    tools.PaintAt(256, 256, 4, 4, Rgb{}, BRUSH_PAINT);
    EXPECT_TRUE(layers.GetLayer(1)->texels->edited);
}

TEST_F(TexelToolsTest, TextLayersAndMissingIndexesAreLeftAlone) {
    ASSERT_EQ(layers.AddLayer("words", "words", 512, 512, LAYER_TEXT), 0);
    for (int index : {-1, 3, 9}) {
        EXPECT_FALSE(tools.MirrorLayer(index));
        EXPECT_FALSE(tools.RotateLayer(index));
        EXPECT_FALSE(tools.SetTransparency(index, 10));
        EXPECT_FALSE(tools.SelectByColour(index));
    }
    EXPECT_EQ(tools.GetBrightness(-1), 50.0f);
    EXPECT_EQ(tools.GetContrast(-1), 50.0f);
    EXPECT_EQ(tools.GetTransparency(-1), 0);
}

TEST(UploadPicture, BrightnessAndContrastOnEachLayerAlone) {
    TexelPicture t;
    t.Set(0, 0, {100, 0, 255, 33});
    t.Set(0, 1, {0, 128, 200, 255});
    TexelPicture out;
    struct Case {
        float brightness, contrast;
        Rgba first, second;
    };
    const Case cases[] = {
        {50, 50, {100, 0, 255, 33}, {0, 128, 200, 255}},
        {80, 50, {160, 0, 255, 33}, {0, 205, 255, 255}},      // scale 1.6, clamped
        {50, 10, {202, 102, 255, 33}, {102, 230, 255, 255}},  // bias +0.4
        {50, 90, {0, 0, 153, 33}, {0, 26, 98, 255}},          // bias -0.4
        {0, 50, {0, 0, 0, 33}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        MakeUploadPicture(t, LayerLook{c.brightness, c.contrast, 0}, out);
        EXPECT_EQ(out.Get(0, 0), c.first) << c.brightness << " " << c.contrast;
        EXPECT_EQ(out.Get(0, 1), c.second) << c.brightness << " " << c.contrast;
    }
    EXPECT_EQ(t.Get(0, 0), (Rgba{100, 0, 255, 33}));  // texels never change

    // Moving one layer's slider leaves every other layer's upload as it was.
    LayerList layers;
    TexelTools tools(&layers);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(layers.AddLayer("t", "t", 512, 512, LAYER_TEXT), 0);
        layers.GetLayer(i)->isImage = 1;
        layers.GetLayer(i)->texels = std::make_shared<LayerTexels>();
        layers.GetLayer(i)->texels->pixels = t;
    }
    EXPECT_TRUE(tools.SetBrightness(0, 80));
    ASSERT_TRUE(MakeLayerUploadPicture(*layers.GetLayer(1), out));
    EXPECT_EQ(out, t);
    ASSERT_TRUE(MakeLayerUploadPicture(*layers.GetLayer(0), out));
    EXPECT_EQ(out.Get(0, 0), (Rgba{160, 0, 255, 33}));
    EXPECT_EQ(tools.GetBrightness(0), 80.0f);
}

}  // namespace
}  // namespace pelorin
