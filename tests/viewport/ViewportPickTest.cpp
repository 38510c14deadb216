// Picking and dragging through the viewport: the plan picks need no context.
#include <gtest/gtest.h>

#include "LayerList.h"
#include "Viewport.h"
#include "ViewportTestSupport.h"

namespace pelorin {
namespace {

using namespace test;

// A viewport without any surface: plan picks and drags work on geometry alone.
struct PlanScene {
    LayerList layers;
    Viewport viewport{nullptr, 640, 480, &layers};

    int AddAt(float x, float y, float sx = 1) {
        EXPECT_EQ(layers.AddLayer(SeedPicture(), SeedPicture(), 512, 512, LAYER_IMAGE), 0);
        SceneLayer& l = *layers.GetLayer(layers.Count() - 1);
        l.position = {x, y, 0};
        l.scale = {sx, sx, sx};
        return layers.Count() - 1;
    }
    // The pointer at plan (x, y); the pick position counts y from the top.
    void PointAt(int x, int y) { viewport.SetPickPosition(x, 480 - y); }
};

TEST(ViewportPick, OverlappingBarsGiveTheLowerIndex) {
    PlanScene s;
    s.AddAt(400, 300);  // elsewhere
    s.AddAt(40, 100);
    s.AddAt(50, 101);
    s.PointAt(60, 102);
    s.viewport.pickedHeightHandle = 7;
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, 1);
    EXPECT_EQ(s.viewport.pickedHeightHandle, -1);
    s.PointAt(300, 10);  // nothing there
    s.viewport.pickedHeightHandle = 7;
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, -1);
    EXPECT_EQ(s.viewport.pickedHeightHandle, 7);  // a miss leaves the others
}

TEST(ViewportPick, ScaledBarHasItsHandleAt105To110) {
    PlanScene s;
    s.AddAt(30, 100, 2);
    s.PointAt(30 + 107, 102);
    s.viewport.PickLayerHandle();
    EXPECT_EQ(s.viewport.pickedHandle, 0);
    s.PointAt(30 + 103, 102);  // the 4-pixel box just reaches x 105
    s.viewport.PickLayerHandle();
    EXPECT_EQ(s.viewport.pickedHandle, 0);
    s.PointAt(30 + 102, 102);  // the gap between bar and handle
    s.viewport.PickLayerHandle();
    EXPECT_EQ(s.viewport.pickedHandle, -1);
}

TEST(ViewportPick, HandleOverAnotherBarGrabsBothAndOneDragMovesBoth) {
    PlanScene s;
    s.AddAt(30, 100);  // end handle at x 85..90
    s.AddAt(80, 101);  // bar at x 80..130
    s.PointAt(87, 103);
    s.viewport.PickLayerHandle();
    s.viewport.PickLayerBar();
    s.viewport.PickHeightHandle();
    s.viewport.PickSequenceMarker();
    s.viewport.PickFixedPoint();
    EXPECT_EQ(s.viewport.pickedHandle, 0);
    EXPECT_EQ(s.viewport.pickedBar, 1);
    // The drag moves layer 1 and scales layer 0 (its handle scales).
    s.viewport.DragPicked(10, -5);
    s.viewport.DragHandleScale(130);
    s.viewport.DragHandleRotate(-5);
    const SceneLayer& moved = *s.layers.GetLayer(1);
    EXPECT_FLOAT_EQ(moved.position[0], 90);
    EXPECT_FLOAT_EQ(moved.position[1], 96);
    const SceneLayer& scaled = *s.layers.GetLayer(0);
    EXPECT_FLOAT_EQ(scaled.scale[0], 2.0f);
    EXPECT_FLOAT_EQ(scaled.scale[2], 2.0f);
    EXPECT_FLOAT_EQ(scaled.rotation[1], 0.0f);  // scaling, not rotating
}

TEST(ViewportPick, FixedPointClearsTheOtherGrabs) {
    PlanScene s;
    s.AddAt(200, 98);  // its bar runs under the fixed point
    s.PointAt(220, 100);
    s.viewport.PickLayerHandle();
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, 0);
    s.viewport.PickHeightHandle();
    s.viewport.PickSequenceMarker();
    s.viewport.PickFixedPoint();
    EXPECT_EQ(s.viewport.pickedFixedPoint, 1);
    EXPECT_EQ(s.viewport.pickedBar, -1);
    EXPECT_EQ(s.viewport.pickedHandle, -1);
    EXPECT_EQ(s.viewport.pickedHeightHandle, -1);
    s.viewport.DragPicked(3, 12);
    EXPECT_EQ(s.viewport.fixedPointDistance, 112);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[0], 200);
}

TEST(ViewportPick, HiddenAndSequenceLayersHaveNoBar) {
    PlanScene s;
    s.AddAt(40, 100);
    s.layers.GetLayer(0)->visible = 0;
    s.PointAt(60, 102);
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, -1);
    s.layers.GetLayer(0)->visible = 1;
    s.layers.GetLayer(0)->isSequence = 1;
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, -1);
    // A sequence layer has its marker instead: (0, 0)-(5, 5) and a long line.
    s.PointAt(40 + 90, 102);
    s.viewport.PickSequenceMarker();
    EXPECT_EQ(s.viewport.pickedSequenceMarker, 0);
    s.viewport.DragPicked(5, 7);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[1], 107);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[0], 40);
}

TEST(ViewportPick, EmptySceneLeavesEveryIndexCleared) {
    PlanScene s;
    s.PointAt(220, 100);
    s.viewport.PickLayerBar();
    s.viewport.PickLayerHandle();
    s.viewport.PickHeightHandle();
    s.viewport.PickSequenceMarker();
    EXPECT_EQ(s.viewport.pickedBar, -1);
    EXPECT_EQ(s.viewport.pickedHandle, -1);
    EXPECT_EQ(s.viewport.pickedHeightHandle, -1);
    EXPECT_EQ(s.viewport.pickedSequenceMarker, -1);
    s.viewport.DragPicked(4, 4);  // nothing to move
    s.viewport.DragHandleScale(100);
}

TEST(ViewportPick, ImageLayersTurnOnlyStrictlyBetweenMinus180And0) {
    PlanScene s;
    s.AddAt(30, 100);
    ASSERT_EQ(s.layers.AddLayer("T", "T", 512, 512, LAYER_TEXT), 0);
    for (int i : {0, 1}) {
        s.layers.GetLayer(i)->handleScales = 0;
        s.layers.GetLayer(i)->rotation[1] = -10;
    }
    s.viewport.pickedHandle = 0;
    s.viewport.DragHandleRotate(-100);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->rotation[1], -110);
    s.viewport.DragHandleRotate(-70);  // -180: refused
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->rotation[1], -110);
    s.viewport.DragHandleRotate(110);  // 0: refused
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->rotation[1], -110);
    s.viewport.pickedHandle = 1;  // text turns freely
    s.viewport.DragHandleRotate(200);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(1)->rotation[1], 190);
    s.viewport.DragHandleScale(500);  // rotating, not scaling
    EXPECT_FLOAT_EQ(s.layers.GetLayer(1)->scale[0], 1);
}

TEST(ViewportPick, DoubleClickTogglesTheHandleMode) {
    PlanScene s;
    s.AddAt(40, 100);
    s.PointAt(60, 102);
    s.viewport.PickLayerBar();
    s.viewport.ToggleHandleMode();
    EXPECT_EQ(s.layers.GetLayer(0)->handleScales, 0);
    EXPECT_EQ(s.viewport.pickedBar, -1);
    s.viewport.ToggleHandleMode();  // nothing picked: nothing changes
    EXPECT_EQ(s.layers.GetLayer(0)->handleScales, 0);
}

TEST(ViewportPick, VerticalDragAndSetters) {
    PlanScene s;
    s.AddAt(40, 100);
    s.viewport.pickedBar = 0;
    s.viewport.DragPickedVertical(2, 25);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[0], 42);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[2], 25);
    s.viewport.pickedBar = -1;
    s.viewport.pickedHeightHandle = 0;
    s.viewport.DragPicked(1, 3);
    EXPECT_FLOAT_EQ(s.layers.GetLayer(0)->position[2], 40);

    s.viewport.SetPreviewPosition(0);
    EXPECT_FLOAT_EQ(s.viewport.previewPosition, -5);
    s.viewport.SetPreviewPosition(100);
    EXPECT_FLOAT_EQ(s.viewport.previewPosition, 5);
    s.viewport.SetCameraHeight(25);
    EXPECT_FLOAT_EQ(s.viewport.cameraHeight, 0);
    s.viewport.SetTravelScale(0);
    EXPECT_FLOAT_EQ(s.viewport.travelScale, 1);
    s.viewport.SetMousePosition(10, 30);
    EXPECT_EQ(s.viewport.pointerY, 30);  // from the top, as the pick position
    EXPECT_TRUE(s.viewport.InPreview(351, 480 - 151));
    EXPECT_FALSE(s.viewport.InPreview(350, 480 - 151));
    EXPECT_FALSE(s.viewport.InPreview(351 + 256, 480 - 151));
}

// The pointer of a move and the pick position are one: a pick after a move
// (a double-click) grabs what is under the pointer, not its mirror image.
TEST(ViewportPick, PickAfterAMoveIsUnderThePointer) {
    PlanScene s;
    s.AddAt(40, 100);  // its bar spans plan y 100..105
    s.AddAt(40, 375);  // where the mirror of the pointer falls
    s.viewport.SetMousePosition(60, 480 - 102);
    s.viewport.PickLayerBar();
    EXPECT_EQ(s.viewport.pickedBar, 0);
}

TEST(ViewportPick, DefaultsOfANewViewport) {
    LayerList layers;
    Viewport v(nullptr, 619, 490, &layers);
    EXPECT_EQ(v.viewMode, VIEW_2D);
    EXPECT_EQ(v.CurrentLayer(), -1);
    EXPECT_EQ(v.fixedPointDistance, 100);
    EXPECT_EQ(v.orbitMode, 1);
    EXPECT_FLOAT_EQ(v.viewAngle, 10);
    EXPECT_FLOAT_EQ(v.travelScale, 1);
    EXPECT_FLOAT_EQ(v.backgroundColour[1], 0.5f);
    EXPECT_FLOAT_EQ(v.tools.view.imageZoom, 1);
    EXPECT_FLOAT_EQ(v.groundSize, 1);
    EXPECT_FLOAT_EQ(v.groundCount, 10);
    EXPECT_FALSE(v.groundEnabled);
    EXPECT_EQ(v.depthScale, -10);
    for (int picked : {v.pickedBar, v.pickedHandle, v.pickedHeightHandle, v.pickedSequenceMarker,
                       v.pickedFixedPoint})
        EXPECT_EQ(picked, -1);
}

// Through GL's selection mode: the nearest layer under the pointer wins.
TEST(ViewportPreviewPick, NearestLayerUnderThePointerWins) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(255, 0, 0); });
    AddPaintedLayer(gl.layers, 195, 50, 0, [](int, int) { return Solid(0, 255, 0); });
    AddPaintedLayer(gl.layers, 195, 80, 0, [](int, int) { return Solid(0, 0, 255); });
    gl.Frame(VIEW_2D);
    // The preview's centre: (350 + 0.4 w / 2, 150 + 0.4 h / 2) from the bottom.
    const int x = 350 + 128, yFromBottom = 150 + 96;
    ASSERT_TRUE(gl.viewport.InPreview(x, kTestHeight - yFromBottom));
    gl.viewport.SetPickPosition(x, kTestHeight - yFromBottom);
    gl.viewport.pickedBar = 2;
    gl.viewport.PickInPreview();
    EXPECT_EQ(gl.viewport.pickedHeightHandle, 1);
    EXPECT_EQ(gl.viewport.pickedBar, -1);
    gl.layers.GetLayer(1)->visible = 0;
    gl.viewport.PickInPreview();
    EXPECT_EQ(gl.viewport.pickedHeightHandle, 2);
    gl.viewport.SetPickPosition(352, kTestHeight - 152);  // the corner: above the layers
    gl.viewport.PickInPreview();
    EXPECT_EQ(gl.viewport.pickedHeightHandle, -1);
}

// A click in the preview lets go of whatever an earlier click grabbed in the
// plan, so the next drag moves nothing else.
TEST(ViewportPreviewPick, ClickInThePreviewReleasesEarlierGrabs) {
    GlViewport gl;
    AddPaintedLayer(gl.layers, 195, 100, 0, [](int, int) { return Solid(255, 0, 0); });
    gl.Frame(VIEW_2D);
    const int x = 350 + 128, y = kTestHeight - (150 + 96);
    for (bool onLayer : {true, false}) {
        gl.viewport.pickedSequenceMarker = gl.viewport.pickedBar = gl.viewport.pickedHandle = 0;
        gl.viewport.pickedFixedPoint = 1;
        gl.viewport.SetPickPosition(onLayer ? x : 352, onLayer ? y : kTestHeight - 152);
        gl.viewport.PickInPreview();
        EXPECT_EQ(gl.viewport.pickedHeightHandle, onLayer ? 0 : -1);
        for (int grabbed : {gl.viewport.pickedSequenceMarker, gl.viewport.pickedBar,
                            gl.viewport.pickedHandle, gl.viewport.pickedFixedPoint})
            EXPECT_EQ(grabbed, -1) << onLayer;
    }
}

}  // namespace
}  // namespace pelorin
