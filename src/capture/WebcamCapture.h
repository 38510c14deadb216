#pragma once
// The capture engine behind a window's live webcam picture: a worker thread
// that owns the capture session, a connected driver from the shared driver
// table, a live preview handed to a PreviewHost, single frames grabbed as
// device-independent bitmaps and timed sequences recorded to AVI.
//
// Every operation is meant for the owner's (user-interface) thread and returns
// nonzero on success. The frame buffer is shared with the worker under
// frameMutex; frameReady signals first "the worker is ready", then "a frame
// arrived".
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AutoResetEvent.h"
#include "Dib.h"

namespace pelorin {

class CaptureWindow;
class PreviewHost;
struct VideoFrame;
enum class CaptureState;

class WebcamCapture {
  public:
    WebcamCapture() = default;
    ~WebcamCapture();
    WebcamCapture(const WebcamCapture&) = delete;
    WebcamCapture& operator=(const WebcamCapture&) = delete;

    // Starts the worker and connects driver table entry driverIndex; lists the
    // drivers first when the table is empty.
    int Start(int driverIndex);
    // Ends everything Start set up; harmless when nothing runs.
    void Stop();
    int ConnectDriver(int index);
    // parent may be null: the preview then runs without being shown.
    int ShowPreview(PreviewHost* parent, int x, int y, int width, int height, int rateMs);
    int HidePreview();
    // One frame (header, then picture bytes bottom-up) into buffer, or into a
    // new buffer of the frame's size when buffer is null. frameSize gets the
    // frame's size, 0 on failure.
    int GrabFrame(std::unique_ptr<uint8_t[]>& buffer, uint32_t bufferSize, uint32_t* frameSize);
    // Records `seconds` seconds at framesPerSecond and saves them as path (AVI).
    int RecordSequence(const std::string& path, double framesPerSecond, int seconds);

    int CurrentDriver() const { return currentDriver; }
    BitmapInfoHeader VideoFormat() const;
    bool Running() const { return captureWindow != nullptr; }

    // A worker that has not ended this long after Stop asked it to is let go.
    static constexpr int kStopPolls = 50;
    static constexpr int kStopPollMs = 100;
    static constexpr int kGrabTimeoutMs = 2000;

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    static void WorkerMain(WebcamCapture* self, std::shared_ptr<std::atomic<bool>> finished);
    static int OnError(CaptureWindow& window, int id, const std::string& text);
    static int OnStatus(CaptureWindow& window, int id, const std::string& text);
    static int OnCaptureControl(CaptureWindow& window, CaptureState state);
    static int OnFrame(CaptureWindow& window, const VideoFrame& frame);
    static int OnVideoStream(CaptureWindow& window, const VideoFrame& frame);
    void RegisterCallbacks();
    void UnregisterCallbacks();
    void ListDrivers();

    std::shared_ptr<CaptureWindow> captureWindow;
    mutable std::mutex frameMutex;
    AutoResetEvent frameReady;
    AutoResetEvent stopCapture;
    BitmapInfoHeader videoFormat;  // guarded by frameMutex: the worker reads it per frame
    uint8_t* frameBuffer = nullptr;
    uint32_t frameBufferSize = 0;
    std::unique_ptr<Worker> workerThread;
    int32_t currentDriver = -1;
};

}  // namespace pelorin
