/*
 * Builds the view file names, preview slider positions and project text that "Calculate" writes.
 * ComposeViewProject writes a fixed header and then one block per entry, in the order the entries
 * are given.
 */
#include "ViewProject.h"

#include <charconv>

namespace pelorin {

std::string ViewFileName(const std::string& base, int index) {
    // No zero padding: base "view" and index 12 give "view12.bmp".
    return base + std::to_string(index) + ".bmp";
}

float ViewPreviewPosition(int index, int count) {
    // For 10 views the indexes 0..9 give 0, 10, ... 90, so the last view sits at 90, not 100.
    return static_cast<float>(100 * index) / static_cast<float>(count);
}

namespace {

// The shortest text that reads back as the same float: "14", "14.5".
std::string ShortFloat(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // A failed conversion writes "0" so the "dim" line still has two numbers.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::string ComposeViewProject(const std::vector<ViewProjectEntry>& views, float printWidthCm,
                               float printHeightCm) {
    std::string text = "Title: test\nsub 0 0 0 0\nmode 2\n";
    text += "dim " + ShortFloat(printWidthCm) + " " + ShortFloat(printHeightCm) + "\n";
    text +=
        "lens 62.4\n"
        "flip 1\n";
    for (const ViewProjectEntry& view : views) {
        text += "name " + view.path + "\n";
        text += "posx 0 0 0 0 0\n";
        text += "posy 0 0 0 0 0\n";
        text += "angle 0 0 0 0 0\n";
        text += "zoom 1 1 1 1 1\n";
        // Only the path and the fixed point differ between view blocks.
        text += "fixed_x " + std::to_string(view.fixedX) + "\n";
        text += "fixed_y 0\n";
    }
    return text;
}

}  // namespace pelorin
