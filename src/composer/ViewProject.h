#pragma once
// What "Calculate" writes besides the pictures: the view file names, the
// preview position of each view, and the text of the project that hands the
// views to the main window.
#include <string>
#include <vector>

namespace pelorin {

// The project's fixed name in the work folder.
inline constexpr const char* kViewProjectName = "test.pip";

// base + index + ".bmp" ("%s%d.bmp"): a base typed with an extension keeps it
// in front of the index.
std::string ViewFileName(const std::string& base, int index);

// The preview slider position (0..100) of view index of count: 100 * i / N,
// so the camera parameter runs from -5 in steps of 10 / N.
float ViewPreviewPosition(int index, int count);

struct ViewProjectEntry {
    std::string path;
    int fixedX = 0;
};

// The project text: a header that asks the main window to replay its workflow
// up to the selection zone for a print of the given size (14 x 10 cm unless
// told) at 62.4 lpi in 3D, then one block per view with neutral adjustments
// and its fixed point.
std::string ComposeViewProject(const std::vector<ViewProjectEntry>& views,
                               float printWidthCm = 14.0f, float printHeightCm = 10.0f);

}  // namespace pelorin
