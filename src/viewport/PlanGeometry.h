#pragma once
// The elements of the top plan (VIEW_2D) as plain geometry in view pixels
// (x to the right, y up, z only orders the elements): the layer bars, their end
// handles and height diamonds, the sequence markers, the camera cone, the
// fixed-point marker and the preview frame. The plan pass draws exactly these
// polygons and the plan picks test exactly these polygons, so what is seen is
// what is grabbed. No OpenGL here.
#include <cstdint>
#include <span>
#include <vector>

namespace pelorin {

struct PlanPoint {
    double x = 0;
    double y = 0;
};

// A convex polygon (a quad or a triangle) at one depth.
struct PlanPolygon {
    std::vector<PlanPoint> points;
    double z = 0;
};

struct Rgb8 {
    uint8_t r = 255, g = 255, b = 255;
};

struct PlanElement {
    std::vector<PlanPolygon> polygons;
    Rgb8 colour;
};

// What the plan needs of a layer.
struct PlanLayer {
    double x = 0, y = 0;  // plan position
    double ry = 0;        // rotation about the vertical axis, degrees
    double sx = 1;        // scale along the layer
    bool visible = true;
    bool isSequence = false;
    bool handleScales = true;
};

// The camera as the plan shows it.
struct PlanCamera {
    bool orbit = true;           // turns about the fixed point, else travels
    double previewPosition = 0;  // p, -5 .. 5
    double viewAngle = 10;       // A, degrees
    double travelScale = 1;      // s
    int fixedPointDistance = 100;
};

// The plan x of the camera's line of sight.
inline constexpr double kPlanCameraX = 220;

// Bar, end handle and diamond exist for visible layers that are no sequence;
// the sequence marker only for visible sequence layers. An element that does
// not exist has no polygons.
PlanElement LayerBar(const PlanLayer& layer, Rgb8 colour);
PlanElement LayerEndHandle(const PlanLayer& layer);
PlanElement HeightDiamond(const PlanLayer& layer);
PlanElement SequenceMarker(const PlanLayer& layer, const PlanCamera& camera);
// The three triangles of the cone, back to front.
std::vector<PlanElement> CameraCone(const PlanCamera& camera, double viewHeight);
PlanElement FixedPointMarker(const PlanCamera& camera);
// The frame around the small 3D preview: an open line strip.
std::vector<PlanPoint> PreviewFrame(double viewWidth, double viewHeight);

// The pick box: 4 x 4 view pixels centred on the pointer (y counted from the
// bottom), borders included.
struct PickBox {
    double cx = 0, cy = 0;
};
// True when any polygon of the element meets the box.
bool Hits(const PlanElement& element, const PickBox& box);

// The pickable elements of a layer.
enum class PlanPick { Bar, EndHandle, HeightDiamond, SequenceMarker };
PlanElement ElementOf(PlanPick kind, const PlanLayer& layer, const PlanCamera& camera);
// The lowest layer index whose element meets the box, -1 when none does.
int FirstHit(std::span<const PlanLayer> layers, PlanPick kind, const PlanCamera& camera,
             const PickBox& box);

}  // namespace pelorin
