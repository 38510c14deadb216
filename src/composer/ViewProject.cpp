#include "ViewProject.h"

namespace pelorin {

std::string ViewFileName(const std::string& base, int index) {
    return base + std::to_string(index) + ".bmp";
}

float ViewPreviewPosition(int index, int count) {
    return static_cast<float>(100 * index) / static_cast<float>(count);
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
