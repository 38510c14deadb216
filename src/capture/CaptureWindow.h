#pragma once
// The capture session a WebcamCapture's worker thread owns: its message loop
// (a GLib main context), the GStreamer pipeline of the connected source, and
// the callbacks through which frames and errors come back.
//
// Other threads reach it only by Send(): the handler runs on the worker while
// the sender waits for its result, so the pipeline is only ever touched by one
// thread. Frames arrive on GStreamer's streaming thread and are handed to the
// worker, so every callback runs on the worker too.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Dib.h"
#include "GstSupport.h"
#include "SequenceRecorder.h"
#include "VideoFrame.h"
#include "VideoSources.h"

namespace pelorin {

class PreviewHost;

// How a timed sequence is recorded.
struct SequenceSetup {
    uint32_t microSecPerFrame = 66667;
    bool abortLeftMouse = true;
    bool abortRightMouse = true;
    bool yield = false;  // sequences here always run to the end before the send returns
    bool captureAudio = false;
    bool limitEnabled = false;
    uint32_t timeLimit = 0;  // seconds
    uint32_t percentDropForError = 10;
};

enum class CaptureState { Preroll, Capturing };

class CaptureWindow {
  public:
    using TextCallback = int (*)(CaptureWindow& window, int id, const std::string& text);
    using CaptureControlCallback = int (*)(CaptureWindow& window, CaptureState state);
    using FrameCallback = int (*)(CaptureWindow& window, const VideoFrame& frame);

    // --- worker thread ---------------------------------------------------
    // Creates the session on the calling thread, which becomes its worker.
    // Null when the capture service cannot start.
    static std::shared_ptr<CaptureWindow> Create();
    ~CaptureWindow();
    // Runs the message loop until PostQuit; returns the quit code.
    int RunMessageLoop();
    // Disconnects, fails senders still waiting and marks the window gone.
    void Destroy();

    // --- any thread --------------------------------------------------------
    bool Exists() const { return m_exists.load(); }
    void PostQuit(int code);
    // Runs handler on the worker and returns its result; 0 when the window is
    // gone or the worker does not answer within timeout. The handler may outlive
    // a timed-out call: capture nothing by reference.
    int Send(std::function<int(CaptureWindow&)> handler,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

    void SetUserData(void* data);
    void* UserData() const;  // only meaningful inside a callback
    void SetErrorCallback(TextCallback cb);
    void SetStatusCallback(TextCallback cb);
    void SetCaptureControlCallback(CaptureControlCallback cb);
    void SetFrameCallback(FrameCallback cb);
    void SetVideoStreamCallback(FrameCallback cb);

    void SetParent(PreviewHost* parent);
    PreviewHost* Parent() const;

    // --- message handlers (worker thread, through Send) --------------------
    int DriverConnect(const VideoSourceInfo& source);
    int DriverDisconnect();
    int GetVideoFormat(BitmapInfoHeader& format) const;
    int GetSequenceSetup(SequenceSetup& setup) const;
    int SetSequenceSetup(const SequenceSetup& setup);
    int SetPreviewRate(int ms);
    int SetPreview(bool on);
    int Abort();
    int GrabFrame();
    int Sequence();
    int FileSaveAs(const std::string& path);

  private:
    struct CreateKey {
        explicit CreateKey() = default;
    };

  public:
    // Only Create() can make one: the key is private.
    explicit CaptureWindow(CreateKey) {}

  private:
    static gboolean DrainCalls(gpointer self);
    static gboolean QuitLoop(gpointer self);
    static GstFlowReturn OnNewSample(GstElement* sink, gpointer self);
    static gboolean DeliverPendingSample(gpointer self);
    static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    bool OnWorker() const;
    void DeliverFrame(GstSample* sample);
    void ReportError(const std::string& text);
    void SourceLost(const std::string& text);
    gst::ElementPtr BuildPipeline(const VideoSourceInfo& source, GstElement** appsink) const;
    bool WaitForFormat(GstElement* pipeline, GstElement* appsink, std::string& error);

    struct PendingCall {
        std::function<int(CaptureWindow&)> handler;
        int result = 0;
        bool done = false;
    };

    // Worker-owned message loop.
    gst::MainContextPtr m_context;
    gst::MainLoopPtr m_loop;
    std::thread::id m_worker;
    std::atomic<bool> m_exists{false};
    std::atomic<int> m_quitCode{0};

    // Sends waiting for the worker.
    std::mutex m_callMutex;
    std::condition_variable m_callDone;
    std::deque<std::shared_ptr<PendingCall>> m_calls;
    bool m_closed = false;

    // Registrations, read by the worker while it runs a callback.
    mutable std::mutex m_stateMutex;
    void* m_userData = nullptr;
    TextCallback m_errorCallback = nullptr;
    TextCallback m_statusCallback = nullptr;
    CaptureControlCallback m_captureControlCallback = nullptr;
    FrameCallback m_frameCallback = nullptr;
    FrameCallback m_videoStreamCallback = nullptr;
    PreviewHost* m_parent = nullptr;

    // The newest frame from the streaming thread, waiting for the worker.
    std::mutex m_sampleMutex;
    gst::SamplePtr m_pendingSample;
    bool m_deliveryScheduled = false;

    // Worker-only state.
    gst::ElementPtr m_pipeline;
    GstElement* m_appsink = nullptr;  // owned by m_pipeline
    bool m_connected = false;
    BitmapInfoHeader m_format;
    SequenceSetup m_setup;
    bool m_previewOn = false;
    int m_previewRateMs = 15;
    std::chrono::steady_clock::time_point m_lastPreview;
    bool m_grabPending = false;
    std::string m_captureFile;
    bool m_captureFileReady = false;

    // Set while Sequence runs: frames go to the recorder instead.
    struct RunningSequence {
        SequenceRecorder recorder;
        std::chrono::steady_clock::time_point start;
        uint64_t period = 0;  // microseconds
        uint64_t next = 0;    // index of the next frame to record
        uint64_t limit = 0;   // microseconds: no frame starts at or after it
    };
    std::unique_ptr<RunningSequence> m_sequence;
};

}  // namespace pelorin
