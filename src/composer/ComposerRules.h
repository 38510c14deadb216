#pragma once
// The composer window's arithmetic, apart from any widget: how slider
// positions become settings, where the preview slider puts the camera and which
// sequence frame it shows, how view pixels map onto the 512 x 512 image area,
// and the tool transitions of the mouse. The window calls these; tests check
// them directly.
#include <string>

namespace pelorin {

// Selection tolerance per channel for a tolerance setting: 2.56 per step, so
// a setting of 100 gives 256 (everything matches) and 50 gives 128.
int ToleranceFromSetting(int setting);

// Ground tiles: size 1..11 and count 1..21 from slider positions 0..100.
int GroundSizeFromSlider(int position);
int GroundCountFromSlider(int position);

// The transparency slider's position for a layer transparency of 0..255.
int TransparencySliderFromValue(int transparency);

// Pen size in pixels for a pen size slider position and a pen preview width.
int PenSizeFromSlider(int position, int previewWidth);

// Where the preview slider puts the camera. Outside sequence mode the camera
// follows the slider. In sequence mode the slider snaps to the camera of one
// of the imageCount views that "Calculate" renders, and that view's sequence
// frame is shown: positions 0..10 give frame 0 for ten views, 11..20 frame 1,
// ..., 91..100 frame 9.
struct PreviewStop {
    float position = 0;  // what the viewport's preview position is set to (0..100)
    int frame = -1;      // sequence frame to show; -1 outside sequence mode
};
PreviewStop PreviewStopForSlider(int sliderPosition, bool sequenceMode, int imageCount);

// The 512 x 512 image area sits centred in the view, starting 256 pixels
// before the view's integer half; view pixels (x to the right, y downwards)
// map to image-area pixels by subtracting where it starts.
struct ImagePoint {
    int u = 0, v = 0;
    bool inside = false;  // 0 <= u < 512 and 0 <= v < 512
};
ImagePoint ImageAreaPoint(int x, int y, int viewWidth, int viewHeight);

// The small 3D preview that the plan view draws at (350, 150) from its
// bottom-left corner with 0.4 of the view's size; x, y in view pixels with y
// downwards.
bool InPlanPreview(int x, int y, int viewWidth, int viewHeight);

// What "Calculate" accepts: the number of views, the viewing angle in degrees
// and each side of the views in pixels.
inline constexpr int kMinViewCount = 1;
inline constexpr int kMaxViewCount = 1000;
inline constexpr float kMinViewAngle = 0.0f;
inline constexpr float kMaxViewAngle = 180.0f;
inline constexpr int kMinViewSide = 16;
inline constexpr int kMaxViewSide = 8192;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// "1654 x 1310" (also "1654x1310", spaces anywhere around the x): true when
// both are whole numbers from kMinViewSide to kMaxViewSide.
bool ParseViewSize(const std::string& text, PixelSize& size);
std::string FormatViewSize(const PixelSize& size);

// Mouse tools of the composer.
enum ComposerTool {
    TOOL_NONE = 0,
    TOOL_PICK = 1,
    TOOL_PEN = 2,
    TOOL_ERASER = 3,
    TOOL_PAN = 6,
    TOOL_TOLERANCE = 7,
};

// The current tool and the one to return to after a right-button drag.
struct ToolState {
    int tool = TOOL_NONE;
    int previousTool = TOOL_NONE;

    // "pick", "Pen", "Gomme": the new tool, the old one remembered.
    void Choose(int newTool);
    // One click of the pick tool in the image view picks once.
    void PickDone();
    // The right button pans while held, then the former tool is back.
    void RightDown();
    void RightUp();
    // A left double-click in the image view starts the tolerance tool; a right
    // double-click there ends every tool.
    void LeftDoubleClick();
    void RightDoubleClick();
    // The tool button shown pressed: the tool, or while the right button
    // pans, the tool that comes back after it.
    int ShownTool() const { return tool == TOOL_PAN ? previousTool : tool; }
    // A tool button pressed: its tool, or no tool when it was the tool already.
    void Toggle(int buttonTool) { Choose(tool == buttonTool ? TOOL_NONE : buttonTool); }
};

}  // namespace pelorin
