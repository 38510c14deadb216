#pragma once
// One camera at work: a GStreamer pipeline from the camera's source through
// the mode's caps (and a JPEG decoder for MJPEG) to an appsink that hands
// every frame, as a 24-bit picture, to a handler; single frames grabbed into a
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

class WebcamCapture {
  public:
    // Each frame, 24 bits with row 0 at the top, in the camera's own memory:
    // valid during the call only (a copy of it owns its pixels).
    using FrameHandler = std::function<void(const CStdImage&)>;
    // Hears of a camera that stops delivering (unplugged, stream ended) after
    // a successful Start.
    using StopHandler = std::function<void(const std::string& reason)>;

    explicit WebcamCapture(FrameHandler onFrame = {}, StopHandler onStop = {})
        : m_onFrame(std::move(onFrame)), m_onStop(std::move(onStop)) {}
    ~WebcamCapture() { Stop(); }
    WebcamCapture(const WebcamCapture&) = delete;
    WebcamCapture& operator=(const WebcamCapture&) = delete;

    // Opens the camera in that mode and waits (5 s at most) for its first frame.
    bool Start(const Camera& camera, const CameraMode& mode);
    // Ends the pipeline; no handler runs after it returns. Harmless when stopped.
    void Stop();
    bool Running() const { return m_pipeline != nullptr; }
    // Why the last Start, grab or recording failed.
    const std::string& Error() const { return m_error; }

    // The camera's next frame into picture (24 bits, row 0 at the top).
    // False, picture unchanged, when none comes within two seconds or the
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
    void TakeSample(GstSample* sample);
    void SourceStopped(const std::string& reason);
    bool Fail(const std::string& error);

    const FrameHandler m_onFrame;
    const StopHandler m_onStop;
    GstElement* m_pipeline = nullptr;
    std::string m_error;

    std::mutex m_mutex;                 // guards what follows, shared with the streaming thread
    std::condition_variable m_changed;  // a frame came or the camera stopped
    GstSample* m_latest = nullptr;
    uint64_t m_frameCount = 0;
    // Why the camera stopped delivering; empty while Stop takes it down, so
    // that the shutdown's own errors are no news.
    std::optional<std::string> m_stopReason;
};

}  // namespace pelorin
