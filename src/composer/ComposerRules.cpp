/*
 * Pure arithmetic behind the composer's controls, with no widget involved. It turns slider
 * positions into integer settings, snaps the preview slider to a sequence view and its frame, maps
 * view pixels onto the image area, parses and formats the view size text, and runs the small
 * ToolState machine that the mouse handlers drive. The free functions keep no state, and ToolState
 * holds only its two fields.
 */
#include "ComposerRules.h"

#include <algorithm>
#include <charconv>

namespace pelorin {

namespace {
// The preview slider's percent factor is a single-precision constant, a
// little below 0.01; a position on an exact multiple of 100 / N so lands on
// the lower of the two views, and position 100 on the last one.
constexpr float kPercent = 0.01f;
constexpr int kImageArea = 512;
}  // namespace

int ToleranceFromSetting(int setting) {
    // Truncates after the double product: setting 37 gives 94.72, so 94.
    return static_cast<int>(setting * 2.56);
}

int GroundSizeFromSlider(int position) {
    return position / 10 + 1;
}

int GroundCountFromSlider(int position) {
    return position / 5 + 1;
}

int TransparencySliderFromValue(int transparency) {
    // Multiplies before dividing to keep precision: 128 gives 12800 / 255, so 50.
    return transparency * 100 / 255;
}

int PenSizeFromSlider(int position, int previewWidth) {
    return position * previewWidth / 100;
}

PreviewStop PreviewStopForSlider(int sliderPosition, bool sequenceMode, int imageCount) {
    PreviewStop stop;
    float p = static_cast<float>(sliderPosition);
    if (sequenceMode && imageCount > 0) {
        const int n = imageCount;
        // For 10 views at position 25, k is 2, the position snaps to 20, and the frame is the
        // truncation of 11 * 20 * 0.01, so 2. At position 100, k is 9, because kPercent is below
        // 0.01.
        const int k = static_cast<int>(static_cast<double>(n) * p * static_cast<double>(kPercent));
        p = static_cast<float>(static_cast<double>(k) / n * 100.0);
        stop.frame =
            static_cast<int>(static_cast<double>(n + 1) * p * static_cast<double>(kPercent));
    }
    stop.position = p;
    return stop;
}

ImagePoint ImageAreaPoint(int x, int y, int viewWidth, int viewHeight) {
    ImagePoint point;
    // The image view draws the square from the view's centre in whole pixels.
    point.u = x - (viewWidth / 2 - kImageArea / 2);
    point.v = y - (viewHeight / 2 - kImageArea / 2);
    point.inside = point.u >= 0 && point.u < kImageArea && point.v >= 0 && point.v < kImageArea;
    return point;
}

bool InPlanPreview(int x, int y, int viewWidth, int viewHeight) {
    const int fromBottom = viewHeight - y;
    return x > 350 && x < viewWidth * 0.4 + 350 && fromBottom > 150 &&
           fromBottom < viewHeight * 0.4 + 150;
}

bool ParseViewSize(const std::string& text, PixelSize& size) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    auto number = [](std::string part, int& value) {
        part.erase(0, part.find_first_not_of(" \t"));
        // A part of only blanks ends up empty and is rejected. from_chars takes no leading plus
        // sign, and the whole part must be a number, so "12 x 34 x 5" fails on "34 x 5".
        part.erase(part.find_last_not_of(" \t") + 1);
        if (part.empty())
            return false;
        const char* end = part.data() + part.size();
        const auto [p, ec] = std::from_chars(part.data(), end, value);
        return ec == std::errc() && p == end && value >= kMinViewSide && value <= kMaxViewSide;
    };
    PixelSize parsed;
    if (!number(text.substr(0, x), parsed.width) || !number(text.substr(x + 1), parsed.height))
        return false;
    // size is written only when both sides are accepted.
    size = parsed;
    return true;
}

std::string FormatViewSize(const PixelSize& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

void ToolState::Choose(int newTool) {
    previousTool = tool;
    tool = newTool;
}

void ToolState::PickDone() {
    // A one-shot pick leaves no tool to return to.
    tool = previousTool = TOOL_NONE;
}

void ToolState::RightDown() {
    previousTool = tool;
    tool = TOOL_PAN;
}

void ToolState::RightUp() {
    tool = previousTool;
}

void ToolState::LeftDoubleClick() {
    tool = TOOL_TOLERANCE;
    previousTool = TOOL_NONE;
}

void ToolState::RightDoubleClick() {
    tool = previousTool = TOOL_NONE;
}

}  // namespace pelorin
