#pragma once
// The cameras this machine offers and the picture modes each announces, as
// GStreamer's device monitor finds them. A USB camera typically gives its
// small sizes raw (YUY2) and its large ones only as MJPEG; both are offered.
#include <optional>
#include <string>
#include <vector>

namespace pelorin {

struct CameraMode {
    std::string format;  // "MJPEG", or the raw pixel format ("YUY2", "NV12", ...)
    int width = 0;
    int height = 0;
    int fpsNum = 0;  // the fastest rate the camera offers at this size
    int fpsDen = 1;

    bool IsMjpeg() const { return format == "MJPEG"; }
    double Fps() const { return fpsDen > 0 ? double(fpsNum) / fpsDen : 0.0; }
    // GStreamer caps that ask the source for exactly this mode.
    std::string Caps() const;
    // "1280 x 720 MJPEG 30 fps"
    std::string Describe() const;
};

struct Camera {
    std::string name;               // what the device calls itself
    std::string device;             // "/dev/video0"
    std::string source;             // the GStreamer source that opens it
    std::vector<CameraMode> modes;  // largest first (see ParseModes)
};

// Lists the cameras now (the device monitor probes the hardware). With
// PELORIN_TEST_CAMERA=1 the test cameras come first.
std::vector<Camera> ListCameras();

// GStreamer's own sources standing in for cameras: "Test pattern" (a still
// colour spectrum, raw at 640 x 480 and 320 x 240) and "Test MJPEG camera"
// (the same through jpegenc, announced as a USB camera announces its MJPEG
// sizes).
std::vector<Camera> TestCameras();

// The modes in caps announced by a device (caps text as GStreamer prints it):
// raw and MJPEG structures with fixed sizes, each size and format once at its
// fastest rate; sorted by area, then rate, raw before MJPEG.
std::vector<CameraMode> ParseModes(const std::string& caps);

// The mode of that size (and format, when one is given); the fastest when
// several formats offer it.
std::optional<CameraMode> FindMode(const Camera& camera, int width, int height,
                                   const std::string& format = {});

}  // namespace pelorin
