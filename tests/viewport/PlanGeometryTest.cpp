// The plan elements and the plan picks, without any OpenGL.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "PlanGeometry.h"

namespace pelorin {
namespace {

double MinX(const PlanElement& e) {
    double v = 1e9;
    for (const auto& poly : e.polygons)
        for (const auto& p : poly.points)
            v = std::min(v, p.x);
    return v;
}
double MaxX(const PlanElement& e) {
    double v = -1e9;
    for (const auto& poly : e.polygons)
        for (const auto& p : poly.points)
            v = std::max(v, p.x);
    return v;
}

TEST(PlanGeometry, BarAndHandleFollowTheScale) {
    PlanLayer layer;
    layer.x = 30;
    layer.y = 100;
    layer.sx = 2;
    const PlanElement bar = LayerBar(layer, {});
    EXPECT_DOUBLE_EQ(MinX(bar), 30);
    EXPECT_DOUBLE_EQ(MaxX(bar), 130);  // length 100
    const PlanElement handle = LayerEndHandle(layer);
    EXPECT_DOUBLE_EQ(MinX(handle), 30 + 105);
    EXPECT_DOUBLE_EQ(MaxX(handle), 30 + 110);
    EXPECT_EQ(handle.colour.g, 255);  // white while the handle scales
    layer.handleScales = false;
    EXPECT_EQ(LayerEndHandle(layer).colour.r, 0);
    EXPECT_EQ(LayerEndHandle(layer).colour.g, 200);
}

TEST(PlanGeometry, TurnedLayerTurnsItsBar) {
    PlanLayer layer;
    layer.x = 100;
    layer.y = 100;
    layer.ry = -90;
    const PlanElement bar = LayerBar(layer, {});
    // Turned by -90 degrees about z: the bar runs from y 100 down to y 50.
    PlanCamera camera;
    EXPECT_TRUE(Hits(bar, {102, 75}));
    EXPECT_FALSE(Hits(bar, {125, 100.0 + 2.5}));
    EXPECT_TRUE(Hits(bar, {100, 50}));
    EXPECT_FALSE(Hits(bar, {100, 47}));
}

TEST(PlanGeometry, PickBoxIsFourPixelsWideBordersIncluded) {
    PlanLayer layer;  // bar over x 0..50, y 0..5
    const PlanElement bar = LayerBar(layer, {});
    EXPECT_TRUE(Hits(bar, {52, 2}));     // box reaches x = 50
    EXPECT_FALSE(Hits(bar, {52.5, 2}));  // box starts beyond the bar
    EXPECT_TRUE(Hits(bar, {25, 7}));
    EXPECT_FALSE(Hits(bar, {25, 7.5}));
    EXPECT_TRUE(Hits(bar, {-2, -2}));  // corner touching corner
}

TEST(PlanGeometry, FirstHitIsTheLowestIndex) {
    std::vector<PlanLayer> layers(3);
    layers[0].x = 500;  // elsewhere
    layers[1].x = 10;
    layers[1].y = 100;
    layers[2].x = 20;
    layers[2].y = 101;
    PlanCamera camera;
    EXPECT_EQ(FirstHit(layers, PlanPick::Bar, camera, {30, 102}), 1);
    layers[1].visible = false;  // hidden layers cannot be picked
    EXPECT_EQ(FirstHit(layers, PlanPick::Bar, camera, {30, 102}), 2);
    layers[2].isSequence = true;  // sequence layers have no bar
    EXPECT_EQ(FirstHit(layers, PlanPick::Bar, camera, {30, 102}), -1);
    EXPECT_EQ(FirstHit({}, PlanPick::Bar, camera, {30, 102}), -1);
}

TEST(PlanGeometry, HandleOverAnotherLayersBarHitsBoth) {
    std::vector<PlanLayer> layers(2);
    layers[0].x = 30;  // end handle at x 85..90, y 100..105
    layers[0].y = 100;
    layers[1].x = 80;  // bar at x 80..130
    layers[1].y = 101;
    PlanCamera camera;
    const PickBox box{87, 103};
    EXPECT_EQ(FirstHit(layers, PlanPick::EndHandle, camera, box), 0);
    EXPECT_EQ(FirstHit(layers, PlanPick::Bar, camera, box), 1);
}

TEST(PlanGeometry, DiamondSitsLeftOfTheLayer) {
    PlanLayer layer;
    layer.x = 100;
    layer.y = 100;
    const PlanElement diamond = HeightDiamond(layer);
    EXPECT_DOUBLE_EQ(MinX(diamond), 90);
    EXPECT_DOUBLE_EQ(MaxX(diamond), 95);
    EXPECT_TRUE(Hits(diamond, {92.5, 102.5}));
}

TEST(PlanGeometry, CameraGroupFollowsTheCamera) {
    PlanLayer sequence;
    sequence.x = 217;
    sequence.y = 300;
    sequence.isSequence = true;
    PlanCamera travel;
    travel.orbit = false;
    travel.previewPosition = 5;
    travel.travelScale = 2;
    // Shifted by s x p = 10 plan units, as are the cone and the fixed point.
    EXPECT_DOUBLE_EQ(MinX(SequenceMarker(sequence, travel)), 217 - 100 + 10);
    EXPECT_DOUBLE_EQ(MinX(FixedPointMarker(travel)), 217.5 + 10);
    EXPECT_DOUBLE_EQ(MinX(CameraCone(travel, 400)[2]) + MaxX(CameraCone(travel, 400)[2]),
                     2 * (220 + 10));

    PlanCamera orbit;
    orbit.previewPosition = 5;  // turned by +5 degrees about (220, 100)
    const PlanElement apex = CameraCone(orbit, 400)[2];
    const PlanPoint tip = apex.polygons[0].points[0];
    EXPECT_NEAR(tip.x, 220 + 100 * std::sin(5 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(tip.y, 100 - 100 * std::cos(5 * std::numbers::pi / 180), 1e-9);
    EXPECT_DOUBLE_EQ(MinX(FixedPointMarker(orbit)), 217.5);  // the turn's centre stays
}

TEST(PlanGeometry, ConeWidthFollowsTheViewHeight) {
    PlanCamera camera;
    const auto cone = CameraCone(camera, 490);
    ASSERT_EQ(cone.size(), 3u);
    const int a = static_cast<int>(std::tan(0.3926875) * 490 * 1.1);
    EXPECT_DOUBLE_EQ(MinX(cone[2]), 220 - a);
    EXPECT_DOUBLE_EQ(MaxX(cone[2]), 220 + a);
    EXPECT_EQ(cone[2].polygons[0].z, 9);
    EXPECT_EQ(cone[0].polygons[0].z, 8);
}

}  // namespace
}  // namespace pelorin
