/*
 * Builds each plan element as polygons in view pixels. A Frame places an element's own rectangle
 * or diamond by scaling x, rotating about z and then translating, and CameraGroup moves the
 * elements tied to the camera. Layer elements come out with no polygons when the layer is hidden
 * or of the other kind, so drawing and picking skip them alike. Picking rebuilds the same element
 * for each layer through ElementOf and tests it with a separating-axis check against a 4 x 4 box
 * around the pointer.
 */
#include "PlanGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelorin {

namespace {

// A frame of the plan: translate (tx, ty), rotate by degrees about z, scale
// along x, applied to a point of the element's own coordinates.
struct Frame {
    double tx = 0, ty = 0;
    double cosA = 1, sinA = 0;
    double scaleX = 1;

    // Scale comes before the turn, so scaleX stretches along the element's own axis. Example: tx =
    // 100, 90 degrees, scaleX = 2 maps (50, 0) to about (100, 100).
    PlanPoint Map(double x, double y) const {
        const double sx = x * scaleX;
        return {tx + cosA * sx - sinA * y, ty + sinA * sx + cosA * y};
    }
};

Frame MakeFrame(double tx, double ty, double degrees, double scaleX) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {tx, ty, std::cos(a), std::sin(a), scaleX};
}

PlanPolygon Rectangle(const Frame& f, double x0, double y0, double x1, double y1, double z) {
    return {{f.Map(x0, y0), f.Map(x1, y0), f.Map(x1, y1), f.Map(x0, y1)}, z};
}

// The camera group of the plan: in orbit mode turned by +0.1 A p about the
// fixed-point marker, in travelling mode shifted by s p along x.
PlanPoint CameraGroup(const PlanCamera& c, PlanPoint p) {
    if (c.orbit) {
        // The turn is about (kPlanCameraX, fixedPointDistance), the fixed-point marker's centre.
        // Example: A = 10, p = 5 gives 0.1 * 10 * 5 = 5 degrees.
        const double a = 0.1 * c.viewAngle * c.previewPosition * std::numbers::pi / 180.0;
        const double dx = p.x - kPlanCameraX, dy = p.y - c.fixedPointDistance;
        return {kPlanCameraX + std::cos(a) * dx - std::sin(a) * dy,
                c.fixedPointDistance + std::sin(a) * dx + std::cos(a) * dy};
    }
    // Example: s = 1, p = -5 shifts every point 5 pixels to the left.
    return {p.x + c.travelScale * c.previewPosition, p.y};
}

bool HasLayerElements(const PlanLayer& l) {
    return l.visible && !l.isSequence;
}

// Separating axes of a convex polygon and an axis-aligned box: the two meet
// unless one of the box's axes or one of the polygon's edge normals separates
// them. Touching counts as meeting, as the clipping of a pick volume does.
bool PolygonMeetsBox(const PlanPolygon& poly, double x0, double y0, double x1, double y1) {
    const auto& pts = poly.points;
    if (pts.empty())
        return false;
    // Overlap of the bounding boxes is the test on the box's own two axes, so it rejects early.
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (maxX < x0 || minX > x1 || maxY < y0 || minY > y1)
        return false;
    const PlanPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (size_t i = 0; i < pts.size(); ++i) {
        const PlanPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        // The normal is not normalised; both projections scale alike, so the comparison holds.
        // Repeated points give a zero normal, which separates nothing and is skipped.
        const double nx = -(b.y - a.y), ny = b.x - a.x;
        if (nx == 0 && ny == 0)
            continue;
        double polyMin = 0, polyMax = 0;
        for (size_t k = 0; k < pts.size(); ++k) {
            const double v = nx * pts[k].x + ny * pts[k].y;
            // The first vertex seeds both min and max.
            polyMin = k ? std::min(polyMin, v) : v;
            polyMax = k ? std::max(polyMax, v) : v;
        }
        double boxMin = 0, boxMax = 0;
        for (int k = 0; k < 4; ++k) {
            const double v = nx * corners[k].x + ny * corners[k].y;
            boxMin = k ? std::min(boxMin, v) : v;
            boxMax = k ? std::max(boxMax, v) : v;
        }
        // Strict comparisons, so shapes that only touch are not separated.
        if (boxMax < polyMin || boxMin > polyMax)
            return false;
    }
    return true;
}

}  // namespace

PlanElement LayerBar(const PlanLayer& l, Rgb8 colour) {
    PlanElement e;
    e.colour = colour;
    if (!HasLayerElements(l))
        return e;
    // A 50 x 5 bar stretched by sx, so sx = 2 gives a bar 100 pixels long.
    e.polygons.push_back(Rectangle(MakeFrame(l.x, l.y, l.ry, l.sx), 0, 0, 50, 5, 10));
    return e;
}

PlanElement LayerEndHandle(const PlanLayer& l) {
    PlanElement e;
    e.colour = l.handleScales ? Rgb8{255, 255, 255} : Rgb8{0, 200, 0};
    if (!HasLayerElements(l))
        return e;
    // The handle sits 5 pixels past the scaled bar's end but uses scale 1, so it stays 5 pixels
    // wide. Example: sx = 2 puts it at x 105 .. 110.
    const double start = 50 * l.sx + 5;
    e.polygons.push_back(Rectangle(MakeFrame(l.x, l.y, l.ry, 1), start, 0, start + 5, 5, 10));
    return e;
}

PlanElement HeightDiamond(const PlanLayer& l) {
    PlanElement e;
    e.colour = {0, 100, 0};
    if (!HasLayerElements(l))
        return e;
    const Frame f = MakeFrame(l.x, l.y, l.ry, 1);
    // An unscaled 5 x 5 diamond centred at (-7.5, 2.5), left of the bar's origin.
    e.polygons.push_back({{f.Map(-10, 2.5), f.Map(-7.5, 5), f.Map(-5, 2.5), f.Map(-7.5, 0)}, 10});
    return e;
}

PlanElement SequenceMarker(const PlanLayer& l, const PlanCamera& camera) {
    PlanElement e;
    e.colour = {50, 50, 200};
    if (!l.visible || !l.isSequence)
        return e;
    // No rotation here: a 5 x 5 square and a thin line from -100 to 105, both stretched by sx,
    // then moved with the camera.
    const Frame f = MakeFrame(l.x, l.y, 0, l.sx);
    e.polygons.push_back(Rectangle(f, 0, 0, 5, 5, 10));
    e.polygons.push_back(Rectangle(f, -100, 2, 105, 3, 10));
    for (auto& poly : e.polygons)
        for (auto& p : poly.points)
            p = CameraGroup(camera, p);
    return e;
}

std::vector<PlanElement> CameraCone(const PlanCamera& camera, double h) {
    // Half the base width, truncated to whole pixels. Example: h = 500 gives about 0.414 * 500 *
    // 1.1 = 227.8, so a = 227.
    const double a = std::trunc(std::tan(0.3926875) * h * 1.1);
    std::vector<PlanElement> cone;
    // Two grey triangles at z 8 and a lighter one at z 9 on kPlanCameraX, in the back-to-front
    // order the header promises.
    const double apexes[3] = {215, 225, 220};
    for (int k = 0; k < 3; ++k) {
        const double x = apexes[k];
        PlanElement e;
        e.colour = k < 2 ? Rgb8{100, 100, 100} : Rgb8{200, 200, 200};
        PlanPolygon tri{{{x, 0}, {x - a, h}, {x + a, h}}, k < 2 ? 8.0 : 9.0};
        for (auto& p : tri.points)
            p = CameraGroup(camera, p);
        e.polygons.push_back(tri);
        cone.push_back(e);
    }
    return cone;
}

PlanElement FixedPointMarker(const PlanCamera& camera) {
    PlanElement e;
    e.colour = {255, 0, 0};
    const double d = camera.fixedPointDistance;
    // A 5 x 5 square centred at (220, d), above every other element at z 12.
    PlanPolygon square = Rectangle(Frame{}, 217.5, d - 2.5, 222.5, d + 2.5, 12);
    // Drawn after the orbit's turn is undone (it is the turn's centre anyway);
    // moved with the camera when it travels.
    if (!camera.orbit)
        for (auto& p : square.points)
            p = CameraGroup(camera, p);
    e.polygons.push_back(square);
    return e;
}

std::vector<PlanPoint> PreviewFrame(double w, double h) {
    // Only the box's top and right grow with the view. The strip repeats its first point to close
    // itself.
    const double right = 350 + 0.4 * w, top = 150 + 0.4 * h;
    return {{350, 149}, {right, 149}, {right, top}, {350, top}, {350, 149}};
}

bool Hits(const PlanElement& element, const PickBox& box) {
    for (const auto& poly : element.polygons)
        if (PolygonMeetsBox(poly, box.cx - 2, box.cy - 2, box.cx + 2, box.cy + 2))
            return true;
    return false;
}

PlanElement ElementOf(PlanPick kind, const PlanLayer& layer, const PlanCamera& camera) {
    switch (kind) {
        case PlanPick::Bar:
            // Colour does not affect a hit, so the default is passed.
            return LayerBar(layer, {});
        case PlanPick::EndHandle:
            return LayerEndHandle(layer);
        case PlanPick::HeightDiamond:
            return HeightDiamond(layer);
        case PlanPick::SequenceMarker:
            return SequenceMarker(layer, camera);
    }
    // A value outside the four kinds gives an element with no polygons, which hits nothing.
    return {};
}

int FirstHit(std::span<const PlanLayer> layers, PlanPick kind, const PlanCamera& camera,
             const PickBox& box) {
    // Overlapping elements resolve to the lower index in list order.
    for (size_t i = 0; i < layers.size(); ++i)
        if (Hits(ElementOf(kind, layers[i], camera), box))
            return static_cast<int>(i);
    return -1;
}

}  // namespace pelorin
