#include "WebcamCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CaptureWindow.h"
#include "DriverTable.h"
#include "GstSupport.h"
#include "PreviewHost.h"
#include "VideoSources.h"

namespace pelorin {

WebcamCapture::~WebcamCapture() {
    Stop();
}

BitmapInfoHeader WebcamCapture::VideoFormat() const {
    std::lock_guard lock(frameMutex);
    return videoFormat;
}

// ---------------------------------------------------------------------------
// Worker thread

void WebcamCapture::WorkerMain(WebcamCapture* self, std::shared_ptr<std::atomic<bool>> finished) {
    std::shared_ptr<CaptureWindow> window = CaptureWindow::Create();
    self->captureWindow = window;
    // From here on `self` is not touched: Start reads captureWindow once this
    // fires, and a worker let go by Stop may outlive its WebcamCapture.
    self->frameReady.Set();
    if (window) {
        window->RunMessageLoop();
        window->Destroy();
    }
    window.reset();
    *finished = true;
}

// ---------------------------------------------------------------------------
// Callbacks (worker thread, with the window's registrations locked)

int WebcamCapture::OnError(CaptureWindow&, int, const std::string& text) {
    gst::CaptureLog(text);
    return 1;
}

int WebcamCapture::OnStatus(CaptureWindow&, int, const std::string&) {
    return 1;
}

int WebcamCapture::OnVideoStream(CaptureWindow&, const VideoFrame&) {
    return 1;
}

int WebcamCapture::OnCaptureControl(CaptureWindow& window, CaptureState state) {
    auto* self = static_cast<WebcamCapture*>(window.UserData());
    if (!self)
        return 1;
    if (state == CaptureState::Preroll) {
        self->stopCapture.Reset();
        return 1;
    }
    return self->stopCapture.WaitFor(std::chrono::milliseconds(0)) ? 0 : 1;
}

int WebcamCapture::OnFrame(CaptureWindow& window, const VideoFrame& frame) {
    auto* self = static_cast<WebcamCapture*>(window.UserData());
    if (!self || !window.Exists())
        return 0;
    {
        std::lock_guard lock(self->frameMutex);
        if (self->frameBuffer) {
            const auto header = SerializeHeader(self->videoFormat);
            // A caller's buffer smaller than the header gets what fits.
            std::memcpy(self->frameBuffer, header.data(),
                        std::min<size_t>(header.size(), self->frameBufferSize));
            const uint64_t h = FramePictureOffset(self->videoFormat);
            if (self->frameBufferSize > h) {
                const size_t stride =
                    DibRowStride(self->videoFormat.width, self->videoFormat.bitCount);
                CopyFrameBottomUp(frame, self->frameBuffer + h, self->frameBufferSize - h, stride);
            }
        }
    }
    self->frameReady.Set();
    return 1;
}

void WebcamCapture::RegisterCallbacks() {
    // Each registration only while the window still exists.
    CaptureWindow& w = *captureWindow;
    if (w.Exists())
        w.SetUserData(this);
    if (w.Exists())
        w.SetErrorCallback(&OnError);
    if (w.Exists())
        w.SetCaptureControlCallback(&OnCaptureControl);
    if (w.Exists())
        w.SetStatusCallback(&OnStatus);
    if (w.Exists())
        w.SetFrameCallback(&OnFrame);
    if (w.Exists())
        w.SetVideoStreamCallback(&OnVideoStream);
}

void WebcamCapture::UnregisterCallbacks() {
    // Done here rather than through the worker so that it holds even when the
    // worker no longer answers: after this no callback can reach `this`.
    CaptureWindow& w = *captureWindow;
    w.SetErrorCallback(nullptr);
    w.SetCaptureControlCallback(nullptr);
    w.SetStatusCallback(nullptr);
    w.SetFrameCallback(nullptr);
    w.SetVideoStreamCallback(nullptr);
    w.SetUserData(nullptr);
}

// ---------------------------------------------------------------------------
// Start, Stop, drivers

void WebcamCapture::ListDrivers() {
    driver_table::FillIfEmpty([this](const auto& append) {
        const std::vector<VideoSourceInfo> sources = ListVideoSources();
        const int n = std::min<int>(kMaxCaptureDrivers, static_cast<int>(sources.size()));
        for (int i = 0; i < n; ++i) {
            const VideoSourceInfo source = sources[static_cast<size_t>(i)];
            // Listed only when it can actually be opened.
            if (captureWindow->Send(
                    [source](CaptureWindow& w) { return w.DriverConnect(source); })) {
                append(CaptureDriver{i, source});
                captureWindow->Send([](CaptureWindow& w) { return w.DriverDisconnect(); });
            }
        }
    });
}

int WebcamCapture::Start(int driverIndex) {
    Stop();
    frameReady.Reset();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto worker = std::make_unique<Worker>();
    worker->finished = finished;
    try {
        worker->thread = std::thread(&WebcamCapture::WorkerMain, this, finished);
    } catch (const std::system_error&) {
        gst::CaptureLog("cannot start the capture thread");
        return 0;
    }
    workerThread = std::move(worker);
    frameReady.Wait();
    if (!captureWindow) {
        Stop();
        return 0;
    }
    RegisterCallbacks();
    if (driver_table::Count() == 0)
        ListDrivers();
    const int r = ConnectDriver(driverIndex);
    if (r)
        return r;
    Stop();
    return 0;
}

int WebcamCapture::ConnectDriver(int index) {
    const int16_t i = static_cast<int16_t>(index);
    // A negative index is refused too: it would name no table entry.
    const std::optional<CaptureDriver> driver = driver_table::Entry(i);
    if (i >= driver_table::Count() || !driver)
        return 0;
    if (!captureWindow || !captureWindow->Exists() || i == currentDriver)
        return 1;

    CaptureWindow& w = *captureWindow;
    if (w.Parent())
        w.Send([](CaptureWindow& cw) { return cw.SetPreview(false); });
    HidePreview();
    w.Send([](CaptureWindow& cw) { return cw.Abort(); });

    const VideoSourceInfo source = driver->source;
    const int r = w.Send([source](CaptureWindow& cw) { return cw.DriverConnect(source); });
    if (!r)
        return 0;

    auto format = std::make_shared<BitmapInfoHeader>();
    w.Send([format](CaptureWindow& cw) { return cw.GetVideoFormat(*format); });
    {
        std::lock_guard lock(frameMutex);
        videoFormat = *format;
    }

    auto setup = std::make_shared<SequenceSetup>();
    w.Send([setup](CaptureWindow& cw) { return cw.GetSequenceSetup(*setup); });
    setup->abortLeftMouse = false;
    setup->abortRightMouse = false;
    setup->yield = true;
    setup->captureAudio = false;
    setup->percentDropForError = 100;
    const SequenceSetup written = *setup;
    w.Send([written](CaptureWindow& cw) { return cw.SetSequenceSetup(written); });

    currentDriver = i;
    if (w.Parent())
        w.Send([](CaptureWindow& cw) { return cw.SetPreview(true); });
    return r;
}

void WebcamCapture::Stop() {
    if (captureWindow && captureWindow->Exists()) {
        HidePreview();
        captureWindow->Send([](CaptureWindow& w) { return w.Abort(); });
        UnregisterCallbacks();
        captureWindow->Send([](CaptureWindow& w) { return w.DriverDisconnect(); });
    } else if (captureWindow) {
        UnregisterCallbacks();
    }
    if (workerThread) {
        if (captureWindow)
            captureWindow->PostQuit(0);
        bool ended = false;
        for (int poll = 0; poll < kStopPolls; ++poll) {
            if ((ended = workerThread->finished->load()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
        }
        ended = ended || workerThread->finished->load();
        if (ended) {
            workerThread->thread.join();
        } else {
            // Waiting longer would hang the window. The worker holds its own
            // references to the session, and nothing of this object, so it can
            // finish on its own.
            gst::CaptureLog(
                "the capture thread did not end within 5 seconds; it is left to finish on its own");
            workerThread->thread.detach();
        }
        workerThread.reset();
        captureWindow.reset();
    }
    std::lock_guard lock(frameMutex);
    frameBuffer = nullptr;
    frameBufferSize = 0;
    captureWindow.reset();
    currentDriver = -1;
    videoFormat = BitmapInfoHeader{};
}

// ---------------------------------------------------------------------------
// Preview

int WebcamCapture::ShowPreview(PreviewHost* parent, int x, int y, int width, int height,
                               int rateMs) {
    if (!captureWindow || !captureWindow->Exists())
        return 0;
    PreviewHost* previous = captureWindow->Parent();
    if (previous && previous != parent)
        previous->DetachPreview();
    captureWindow->SetParent(parent);
    if (parent)
        parent->AttachPreview(x, y, width, height);
    captureWindow->Send([rateMs](CaptureWindow& w) { return w.SetPreviewRate(rateMs); });
    return captureWindow->Send([](CaptureWindow& w) { return w.SetPreview(true); });
}

int WebcamCapture::HidePreview() {
    if (!captureWindow || !captureWindow->Exists())
        return 0;
    const int r = captureWindow->Send([](CaptureWindow& w) { return w.SetPreview(false); });
    if (PreviewHost* parent = captureWindow->Parent())
        parent->DetachPreview();
    captureWindow->SetParent(nullptr);
    return r;
}

// ---------------------------------------------------------------------------
// Frames and sequences

int WebcamCapture::GrabFrame(std::unique_ptr<uint8_t[]>& buffer, uint32_t bufferSize,
                             uint32_t* frameSize) {
    const BitmapInfoHeader format = VideoFormat();
    const uint64_t n64 = FrameSize(format);
    if (n64 > UINT32_MAX)
        return 0;
    const auto n = static_cast<uint32_t>(n64);
    uint32_t size = bufferSize;
    if (!buffer && n != 0) {
        buffer = std::make_unique<uint8_t[]>(n);
        const auto header = SerializeHeader(format);
        std::memcpy(buffer.get(), header.data(), header.size());
        size = n;
    }
    if (!buffer || n == 0) {
        if (frameSize)
            *frameSize = 0;
        return 0;
    }
    if (frameSize)
        *frameSize = n;
    {
        std::lock_guard lock(frameMutex);
        frameBuffer = buffer.get();
        frameBufferSize = size;
    }
    frameReady.Reset();
    bool ok = false;
    if (captureWindow && captureWindow->Send([](CaptureWindow& w) { return w.GrabFrame(); }))
        ok = frameReady.WaitFor(std::chrono::milliseconds(kGrabTimeoutMs));
    {
        std::lock_guard lock(frameMutex);
        frameBuffer = nullptr;
        frameBufferSize = 0;
    }
    if (!ok && frameSize)
        *frameSize = 0;
    return ok ? 1 : 0;
}

int WebcamCapture::RecordSequence(const std::string& path, double framesPerSecond, int seconds) {
    if (!captureWindow || !captureWindow->Exists())
        return 0;
    // 1,000,000 / rate must be a whole positive number of microseconds.
    if (!(framesPerSecond >= 1e-3 && framesPerSecond <= 1e6) || seconds <= 0)
        return 0;
    stopCapture.Reset();
    auto kept = std::make_shared<SequenceSetup>();
    captureWindow->Send([kept](CaptureWindow& w) { return w.GetSequenceSetup(*kept); });

    SequenceSetup work = *kept;
    work.microSecPerFrame = static_cast<uint32_t>(1000000.0 / framesPerSecond);
    work.limitEnabled = true;
    work.timeLimit = static_cast<uint32_t>(seconds);
    work.yield = false;
    work.percentDropForError = 100;
    captureWindow->Send([work](CaptureWindow& w) { return w.SetSequenceSetup(work); });

    // The caller waits for the whole sequence, plus time to finish the file.
    const auto timeout = std::chrono::seconds(seconds) + std::chrono::seconds(40);
    int r = captureWindow->Send([](CaptureWindow& w) { return w.Sequence(); }, timeout);
    if (r)
        r = captureWindow->Send([path](CaptureWindow& w) { return w.FileSaveAs(path); });

    const SequenceSetup restore = *kept;
    captureWindow->Send([restore](CaptureWindow& w) { return w.SetSequenceSetup(restore); });
    return r;
}

}  // namespace pelorin
