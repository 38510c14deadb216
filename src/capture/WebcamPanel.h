#pragma once
// What a window owns to offer the webcam: one capture, the place its live
// picture appears, and whether the last Start worked. The windows call Start,
// SaveFrame, Show and Hide; everything else stays inside WebcamCapture.
#include <string>

#include "WebcamCapture.h"

namespace pelorin {

class PreviewHost;

class WebcamPanel {
  public:
    // owner shows the live picture; null runs the capture without one (the
    // command line). The owner must outlive the panel.
    explicit WebcamPanel(PreviewHost* owner) : owner(owner) {}

    // Starts the first working driver (or driver table entry driverIndex), then
    // shows the live picture whatever the result; returns the result of showing it.
    int Start(int driverIndex = 0);
    // Saves the current frame: ".bmp" (any case) as a bitmap, ".avi" as a
    // 10-second sequence at 4 frames per second. 0 when not started, for any
    // other extension, or when nothing could be written.
    int SaveFrame(const std::string& path);
    int Show();
    int Hide();

    int Started() const { return started; }
    WebcamCapture& Capture() { return capture; }

    // Where the live picture sits in the owner, in pixels.
    static constexpr int kPreviewX = 75;
    static constexpr int kPreviewY = 70;
    static constexpr int kPreviewWidth = 320;
    static constexpr int kPreviewHeight = 240;
    static constexpr int kPreviewRateMs = 15;

  private:
    int SaveBitmap(const std::string& path);

    PreviewHost* owner;
    WebcamCapture capture;
    int started = 0;
};

// The extension of path's file name from its last dot, dot included; empty when
// the file name has none.
std::string FileExtension(const std::string& path);

}  // namespace pelorin
