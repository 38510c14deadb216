#pragma once
// One camera at work: a GStreamer pipeline from the camera's source through
// the mode's caps (and a JPEG decoder for MJPEG) to an appsink that hands
// every frame, as 24-bit BGR, to a handler; single frames grabbed into a
// picture; timed sequences recorded as AVI files.
//
// The operations belong to the owner's thread. The handlers run on
// GStreamer's streaming thread: they copy what they need, return quickly and
// never call back into the capture.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Cameras.h"
#include "StdImage.h"

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace pelorin {

// A frame as delivered: rows top-down, blue, green, red.
struct VideoFrame {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;  // bytes from one row to the next
};

class WebcamCapture {
  public:
    // A grab waits this long for the camera's next frame.
    static constexpr int kGrabTimeoutMs = 2000;

    WebcamCapture() = default;
    ~WebcamCapture();
    WebcamCapture(const WebcamCapture&) = delete;
    WebcamCapture& operator=(const WebcamCapture&) = delete;

    // Set while stopped. The stop handler hears of a camera that stops
    // delivering (unplugged, stream ended) after a successful Start.
    void SetFrameHandler(std::function<void(const VideoFrame&)> handler) {
        m_onFrame = std::move(handler);
    }
    void SetStopHandler(std::function<void(const std::string& reason)> handler) {
        m_onStop = std::move(handler);
    }

    // Opens the camera in that mode and waits (5 s at most) for its first frame.
    bool Start(const Camera& camera, const CameraMode& mode);
    // Ends the pipeline; no handler runs after it returns. Harmless when stopped.
    void Stop();
    bool Running() const { return m_pipeline != nullptr; }
    // Why the last Start, grab or recording failed, or the camera stopped.
    std::string Error() const;

    // The camera's next frame into picture (24 bits, row 0 at the top).
    // False, picture unchanged, when none comes within kGrabTimeoutMs or the
    // camera has stopped.
    bool GrabFrame(CStdImage& picture);
    // Records `seconds` seconds at framesPerSecond into an AVI file at path,
    // waiting for the end. A camera that stops midway leaves a playable file
    // of the frames recorded, and false.
    bool RecordSequence(const std::string& path, double framesPerSecond, int seconds);
    // ".bmp" (any case): one frame as a BMP file; ".avi": ten seconds at four
    // frames per second; false for any other extension.
    bool SaveFrame(const std::string& path);

  private:
    struct Recording;
    friend struct CaptureCallbacks;  // GStreamer's entry points, in the .cpp
    void TakeSample(GstSample* sample);
    void SourceStopped(const std::string& reason);
    bool Fail(const std::string& error);

    std::function<void(const VideoFrame&)> m_onFrame;
    std::function<void(const std::string&)> m_onStop;
    GstElement* m_pipeline = nullptr;

    mutable std::mutex m_mutex;         // guards what follows, shared with the streaming thread
    std::condition_variable m_changed;  // a frame came or the camera stopped
    GstSample* m_latest = nullptr;
    uint64_t m_frameCount = 0;
    bool m_stopping = false;
    std::optional<std::string> m_stopReason;
    std::string m_error;
    Recording* m_recording = nullptr;
};

}  // namespace pelorin
