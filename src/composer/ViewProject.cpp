#include "ViewProject.h"

namespace pelorin {

std::string ViewFileName(const std::string& base, int index) {
    return base + std::to_string(index) + ".bmp";
}

float ViewPreviewPosition(int index, int count) {
    return static_cast<float>(100 * index) / static_cast<float>(count);
}

int ViewFixedX(float travelScale, float cameraParameter, int viewWidth, int fixedPointDistance) {
    if (fixedPointDistance <= 0)
        return 0;
    // 0.8284 is 2 * tan(22.5 degrees), the width at unit distance of a
    // 45-degree field: a constant of its own, apart from the viewport's
    // 48-degree vertical field of view.
    const double shift = static_cast<double>(travelScale) * cameraParameter * viewWidth /
                         (fixedPointDistance * 0.8284);
    const int v = static_cast<int>(shift);
    return -(v / 2);
}

std::string ComposeViewProject(const std::vector<ViewProjectEntry>& views) {
    std::string text =
        "Title: test\n"
        "sub 0 0 0 0\n"
        "mode 2\n"
        "dim 14 10\n"
        "lens 62.4\n"
        "flip 1\n";
    for (const ViewProjectEntry& view : views) {
        text += "name " + view.path + "\n";
        text += "posx 0 0 0 0 0\n";
        text += "posy 0 0 0 0 0\n";
        text += "angle 0 0 0 0 0\n";
        text += "zoom 1 1 1 1 1\n";
        text += "fixed_x " + std::to_string(view.fixedX) + "\n";
        text += "fixed_y 0\n";
    }
    return text;
}

}  // namespace pelorin
