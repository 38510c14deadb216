#pragma once
// A sweep of the eye across the lens's viewing angle, from the left edge
// (-viewAngle / 2) to the right (+viewAngle / 2): the angles, the views seen,
// and the animation that shows a client the print before it is made.
#include <string>
#include <vector>

#include "LensView.h"

namespace pelorin {

// count angles evenly from -viewAngle / 2 to +viewAngle / 2, both included
// (one angle: straight in front).
std::vector<double> SweepAngles(int count, double viewAngleDeg);

// The frames of a sweep together stay below this many bytes.
inline constexpr double kMaxSweepBytes = 1024.0 * 1024.0 * 1024.0;
inline constexpr const char* kSweepTooLargeMessage =
    "L'animation serait trop grande : moins d'images ou une vue plus petite.";

// The frames of the sweep, width x height each. False with the reason in
// error (frames then empty).
bool RenderSweep(LensViewer& viewer, const LensSettings& settings, int count, int width, int height,
                 std::vector<CImage>& frames, std::string& error);

// Centiseconds a frame of a count-frame sweep is shown: the sweep takes
// about two and a half seconds.
int SweepFrameDelay(int count);

// The sweep as a looping animated GIF at path (through a temporary file).
bool WriteSweepGif(LensViewer& viewer, const LensSettings& settings, int count, int width,
                   int height, const std::string& path, std::string& error);

// The sweep saved by the file's extension: ".webm" a video (where this build
// has GStreamer), anything else an animated GIF.
bool WriteSweepFile(LensViewer& viewer, const LensSettings& settings, int count, int width,
                    int height, const std::string& path, std::string& error);
// Whether WriteSweepFile makes videos in this build.
bool SweepVideoAvailable();

}  // namespace pelorin
