/*
 * Runs a capture session on a GLib main loop owned by the thread that created the window: a
 * GStreamer pipeline of source, caps filter, converter, scaler and appsink yields BGR frames.
 * Other threads reach that thread through Send, which queues a handler and waits for DrainCalls to
 * run it on the loop. The streaming thread hands each sample to OnNewSample, which keeps only the
 * newest and schedules DeliverPendingSample on the loop, where DeliverFrame feeds a running
 * sequence, the frame callback and the preview. Bus errors and end of stream end the session
 * through SourceLost; Sequence records into a work-folder file that FileSaveAs copies out.
 */
#include "CaptureWindow.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include "AtomicFile.h"
#include "PreviewHost.h"
#include "ThreadAnnotations.h"
#include "WorkFolder.h"

namespace pelorin {

namespace {
// How long a source may take to agree on a picture format when it is connected.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle and the message loop

std::shared_ptr<CaptureWindow> CaptureWindow::Create() {
    // Without GStreamer no window is made and the caller gets null.
    if (!gst::EnsureInitialised())
        return nullptr;
    auto window = std::make_shared<CaptureWindow>(CreateKey{});
    window->m_context.reset(g_main_context_new());
    window->m_loop.reset(g_main_loop_new(window->m_context.get(), FALSE));
    // OnWorker compares against this id, so Send runs handlers inline only on the creating thread.
    window->m_worker = std::this_thread::get_id();
    // Bus watches made on this thread attach to this loop.
    g_main_context_push_thread_default(window->m_context.get());
    window->m_exists = true;
    return window;
}

CaptureWindow::~CaptureWindow() {
    // Setting the pipeline to NULL ends its streaming thread before the members it uses are
    // destroyed.
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    Observe(this);  // its streaming thread has ended
}

int CaptureWindow::RunMessageLoop() {
    g_main_loop_run(m_loop.get());
    // The code PostQuit stored before asking the loop to quit.
    return m_quitCode.load();
}

void CaptureWindow::Destroy() {
    m_sequence.reset();
    DriverDisconnect();
    m_exists = false;
    {
        std::lock_guard lock(m_callMutex);
        m_closed = true;
        for (auto& call : m_calls)
            call->done = true;  // result stays 0
        m_calls.clear();
    }
    m_callDone.notify_all();
    // Undoes the push in Create; GLib requires the pop on the thread that pushed.
    g_main_context_pop_thread_default(m_context.get());
}

void CaptureWindow::PostQuit(int code) {
    // Stored before the quit is queued, so RunMessageLoop returns this code once the loop ends.
    m_quitCode = code;
    // Quitting from inside the loop: a quit before the loop started would be lost.
    g_main_context_invoke(m_context.get(), &CaptureWindow::QuitLoop, this);
}

gboolean CaptureWindow::QuitLoop(gpointer self) {
    g_main_loop_quit(static_cast<CaptureWindow*>(self)->m_loop.get());
    // Removing the source makes the quit run once.
    return G_SOURCE_REMOVE;
}

bool CaptureWindow::OnWorker() const {
    return std::this_thread::get_id() == m_worker;
}

int CaptureWindow::Send(std::function<int(CaptureWindow&)> handler,
                        std::chrono::milliseconds timeout) {
    // Before Create finishes or after Destroy nothing runs and the answer is 0. On the worker the
    // handler runs inline, since waiting for its own loop would never end.
    if (!Exists())
        return 0;
    if (OnWorker())
        return handler(*this);
    // Shared ownership keeps the record alive for DrainCalls even after a sender that timed out
    // has returned.
    auto call = std::make_shared<PendingCall>();
    call->handler = std::move(handler);
    {
        std::lock_guard lock(m_callMutex);
        if (m_closed)
            return 0;
        m_calls.push_back(call);
    }
    // g_main_context_invoke runs DrainCalls on the loop, or at once on this thread when the
    // context can be acquired here; one drain may serve several queued calls, and a drain that
    // finds the queue empty just returns.
    g_main_context_invoke(m_context.get(), &CaptureWindow::DrainCalls, this);
    std::unique_lock lock(m_callMutex);
    // done and result are written under m_callMutex, so the predicate and the result read below
    // see the same state.
    if (!m_callDone.wait_for(lock, timeout, [&] { return call->done; })) {
        // The worker is stuck (a driver that does not return): give up on it for
        // good rather than queue more work behind it.
        m_closed = true;
        gst::CaptureLog("the capture thread does not answer");
        return 0;
    }
    return call->result;
}

gboolean CaptureWindow::DrainCalls(gpointer p) {
    auto* self = static_cast<CaptureWindow*>(p);
    // Each handler runs with m_callMutex released, so senders can keep queuing meanwhile; calls
    // queued during a handler are taken in the same pass.
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard lock(self->m_callMutex);
            if (self->m_calls.empty())
                break;
            call = self->m_calls.front();
            self->m_calls.pop_front();
        }
        const int result = call->handler(*self);
        {
            std::lock_guard lock(self->m_callMutex);
            call->result = result;
            call->done = true;
        }
        // Several senders may wait on one condition variable, each checking its own call, so all
        // are woken.
        self->m_callDone.notify_all();
    }
    return G_SOURCE_REMOVE;
}

// ---------------------------------------------------------------------------
// Registrations

void CaptureWindow::SetUserData(void* data) {
    std::lock_guard lock(m_stateMutex);
    m_userData = data;
}
void* CaptureWindow::UserData() const {
    // Callbacks run with m_stateMutex held, so the pointer cannot be withdrawn
    // under them; elsewhere the answer may be stale.
    return m_userData;
}
void CaptureWindow::SetErrorCallback(TextCallback cb) {
    std::lock_guard lock(m_stateMutex);
    m_errorCallback = cb;
}
void CaptureWindow::SetStatusCallback(TextCallback cb) {
    std::lock_guard lock(m_stateMutex);
    m_statusCallback = cb;
}
void CaptureWindow::SetCaptureControlCallback(CaptureControlCallback cb) {
    std::lock_guard lock(m_stateMutex);
    m_captureControlCallback = cb;
}
void CaptureWindow::SetFrameCallback(FrameCallback cb) {
    std::lock_guard lock(m_stateMutex);
    m_frameCallback = cb;
}
void CaptureWindow::SetVideoStreamCallback(FrameCallback cb) {
    std::lock_guard lock(m_stateMutex);
    m_videoStreamCallback = cb;
}
void CaptureWindow::SetParent(PreviewHost* parent) {
    std::lock_guard lock(m_stateMutex);
    m_parent = parent;
}
PreviewHost* CaptureWindow::Parent() const {
    std::lock_guard lock(m_stateMutex);
    return m_parent;
}

// The callback runs under m_stateMutex, a non-recursive mutex: setting callbacks, the parent or
// user data from inside it would block on the same lock. The 1 passed is the only error code given
// here.
void CaptureWindow::ReportError(const std::string& text) {
    std::lock_guard lock(m_stateMutex);
    if (m_errorCallback)
        m_errorCallback(*this, 1, text);
}

// ---------------------------------------------------------------------------
// The pipeline: source -> BGR -> appsink

gst::ElementPtr CaptureWindow::BuildPipeline(const VideoSourceInfo& source,
                                             GstElement** appsinkOut) const {
    *appsinkOut = nullptr;
    // ref_sink takes over the floating reference, so the ElementPtr owns the pipeline.
    gst::ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("capture"))));
    const bool test = source.kind == VideoSourceInfo::Kind::TestPattern;
    GstElement* src = gst_element_factory_make(test ? "videotestsrc" : "v4l2src", nullptr);
    GstElement* sourceCaps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!src || !sourceCaps || !convert || !scale || !sink) {
        // Elements not yet in a bin are floating; ref_sink then unref frees each one that was
        // made.
        for (GstElement* e : {src, sourceCaps, convert, scale, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst::CaptureLog("the GStreamer video elements are not installed");
        return nullptr;
    }
    gst::CapsPtr caps;
    if (test) {
        // SMPTE colour bars: known colours at the top and at the bottom.
        g_object_set(src, "is-live", TRUE, "num-buffers", source.numBuffers, nullptr);
        gst_util_set_object_arg(G_OBJECT(src), "pattern", "smpte");
        caps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width",
                                       G_TYPE_INT, 320, "height", G_TYPE_INT, 240, "framerate",
                                       GST_TYPE_FRACTION, source.framerateNum, source.framerateDen,
                                       nullptr));
    } else {
        g_object_set(src, "device", source.device.c_str(), nullptr);
        // Cameras offer sizes up to full HD at a few frames per second; a
        // preview-sized raw mode keeps the picture live.
        caps.reset(gst_caps_from_string("video/x-raw,width=[1,640],height=[1,480]"));
    }
    g_object_set(sourceCaps, "caps", caps.get(), nullptr);
    // The appsink accepts only square-pixel BGR; videoconvert and videoscale turn whatever the
    // caps filter passes into it.
    gst::CapsPtr bgr(gst_caps_from_string("video/x-raw,format=BGR,pixel-aspect-ratio=1/1"));
    // Only the newest frame matters: older ones are dropped, never queued.
    g_object_set(sink, "caps", bgr.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE,
                 "emit-signals", TRUE, nullptr);
    // The bin now owns the elements; if linking fails, dropping the pipeline frees them all.
    gst_bin_add_many(GST_BIN(pipeline.get()), src, sourceCaps, convert, scale, sink, nullptr);
    if (!gst_element_link_many(src, sourceCaps, convert, scale, sink, nullptr))
        return nullptr;
    // new-sample fires only because emit-signals is set on the sink above.
    g_signal_connect(sink, "new-sample", G_CALLBACK(&CaptureWindow::OnNewSample),
                     const_cast<CaptureWindow*>(this));
    *appsinkOut = sink;
    return pipeline;
}

// Polls in 20 ms steps until kConnectTimeout: an error or end of stream fails at once; once the
// appsink pad has negotiated caps, their size sets m_format to a BGR header and the wait succeeds.
bool CaptureWindow::WaitForFormat(GstElement* pipeline, GstElement* appsink, std::string& error) {
    gst::BusPtr bus(gst_element_get_bus(pipeline));
    gst::PadPtr pad(gst_element_get_static_pad(appsink, "sink"));
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        gst::MessagePtr msg(gst_bus_timed_pop_filtered(
            bus.get(), 20 * GST_MSECOND,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        if (msg) {
            error = gst::DescribeError(msg.get());
            return false;
        }
        gst::CapsPtr caps(gst_pad_get_current_caps(pad.get()));
        if (caps) {
            GstVideoInfo info;
            if (!gst_video_info_from_caps(&info, caps.get())) {
                error = "the source delivers a picture format that cannot be read";
                return false;
            }
            m_format = MakeBgr24Header(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
            return true;
        }
    }
    // The text matches kConnectTimeout; both have to change together.
    error = "the source gave no picture within 5 seconds";
    return false;
}

int CaptureWindow::DriverConnect(const VideoSourceInfo& source) {
    DriverDisconnect();
    GstElement* appsink = nullptr;
    gst::ElementPtr pipeline = BuildPipeline(source, &appsink);
    if (!pipeline)
        return 0;
    std::string error;
    Publish(this);  // the streaming thread starts after this
    // Only outright failure counts here; an asynchronous change is settled by WaitForFormat.
    bool ok = gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (!ok) {
        gst::BusPtr bus(gst_element_get_bus(pipeline.get()));
        // Takes an error already posted on the bus without waiting for one.
        gst::MessagePtr msg(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        error = gst::DescribeError(msg.get());
    } else {
        ok = WaitForFormat(pipeline.get(), appsink, error);
    }
    if (!ok) {
        // A sample may have arrived while waiting for the format, so the pending one is dropped
        // after the stream stops.
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        Observe(this);  // its streaming thread has ended
        ReportError(source.device + ": " + error);
        std::lock_guard lock(m_sampleMutex);
        m_pendingSample.reset();
        return 0;
    }
    gst::BusPtr bus(gst_element_get_bus(pipeline.get()));
    // The watch is added only after the pipeline is running and its format known; DriverDisconnect
    // removes it.
    gst_bus_add_watch(bus.get(), &CaptureWindow::OnBusMessage, this);
    m_pipeline = std::move(pipeline);
    m_appsink = appsink;
    m_connected = true;
    return 1;
}

int CaptureWindow::DriverDisconnect() {
    // Nothing connected: 0, and no state is touched.
    if (!m_pipeline)
        return 0;
    gst::BusPtr bus(gst_element_get_bus(m_pipeline.get()));
    // Removed before the pipeline stops, so no bus callback runs for a pipeline being torn down.
    gst_bus_remove_watch(bus.get());
    // Joins the streaming thread: no new sample arrives after this.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    Observe(this);  // its streaming thread has ended
    m_pipeline.reset();
    m_appsink = nullptr;
    m_connected = false;
    m_previewOn = false;
    m_grabPending = false;
    m_format = BitmapInfoHeader{};
    // Cleared after the stream has stopped, so no sample can be stored behind this.
    std::lock_guard lock(m_sampleMutex);
    m_pendingSample.reset();
    return 1;
}

gboolean CaptureWindow::OnBusMessage(GstBus*, GstMessage* message, gpointer p) {
    auto* self = static_cast<CaptureWindow*>(p);
    const auto type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
        // A camera unplugged or a source that ended: end the session cleanly.
        // Later grabs fail at once instead of waiting for frames that never come.
        self->SourceLost(gst::DescribeError(message));
        // Returning G_SOURCE_REMOVE drops the watch, which is why SourceLost leaves it alone.
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void CaptureWindow::SourceLost(const std::string& text) {
    // The error is reported even when no pipeline is left; unlike DriverDisconnect, m_format is
    // kept.
    ReportError("the video source stopped: " + text);
    if (!m_pipeline)
        return;
    // The watch is being removed by returning G_SOURCE_REMOVE.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    Observe(this);  // its streaming thread has ended
    m_pipeline.reset();
    m_appsink = nullptr;
    m_connected = false;
    m_previewOn = false;
    m_grabPending = false;
    std::lock_guard lock(m_sampleMutex);
    m_pendingSample.reset();
}

// ---------------------------------------------------------------------------
// Frames: streaming thread -> worker

GstFlowReturn CaptureWindow::OnNewSample(GstElement* sink, gpointer p) {
    auto* self = static_cast<CaptureWindow*>(p);
    Observe(self);
    // A null sample (stream stopping or ended) stores nothing and schedules nothing.
    gst::SamplePtr sample(gst_app_sink_pull_sample(GST_APP_SINK(sink)));
    if (sample) {
        std::lock_guard lock(self->m_sampleMutex);
        // A frame the worker has not taken yet is dropped for the newer one.
        self->m_pendingSample = std::move(sample);
        // At most one delivery is queued: frames arriving before it runs only replace the sample,
        // so three frames in one busy gap of the loop give one delivery carrying the third.
        if (!self->m_deliveryScheduled) {
            self->m_deliveryScheduled = true;
            g_main_context_invoke(self->m_context.get(), &CaptureWindow::DeliverPendingSample,
                                  self);
        }
    }
    Publish(self);
    // Always OK, so the streaming thread keeps running when frames are dropped.
    return GST_FLOW_OK;
}

gboolean CaptureWindow::DeliverPendingSample(gpointer p) {
    auto* self = static_cast<CaptureWindow*>(p);
    gst::SamplePtr sample;
    {
        std::lock_guard lock(self->m_sampleMutex);
        sample = std::move(self->m_pendingSample);
        // The flag is cleared under the same lock the sample was taken under, so a frame arriving
        // next schedules a fresh delivery.
        self->m_deliveryScheduled = false;
    }
    // A delivery queued before a disconnect finds m_connected false and drops its frame.
    if (sample && self->m_connected)
        self->DeliverFrame(sample.get());
    return G_SOURCE_REMOVE;
}

void CaptureWindow::DeliverFrame(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps))
        return;

    if (m_sequence) {
        RunningSequence& seq = *m_sequence;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - seq.start);
        // One frame per period: the newest frame when the period's time has come.
        const uint64_t due = seq.next * seq.period;
        if (uint64_t(elapsed.count()) >= due && due < seq.limit) {
            seq.recorder.Push(buffer, seq.next);
            ++seq.next;
        }
    }

    GstMapInfo map;
    // An unmappable buffer reaches no callback, though the recorder has already been given it.
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    VideoFrame frame;
    frame.data = map.data;
    frame.size = map.size;
    frame.width = GST_VIDEO_INFO_WIDTH(&info);
    frame.height = GST_VIDEO_INFO_HEIGHT(&info);
    // Rows may be padded beyond width times 3 bytes, so the plane's own stride is passed on.
    frame.stride = static_cast<size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
    {
        // The frame data is valid only inside these callbacks: the buffer is unmapped right after.
        std::lock_guard lock(m_stateMutex);
        if (m_sequence) {
            if (m_videoStreamCallback)
                m_videoStreamCallback(*this, frame);
        } else {
            // Frames reach the frame callback while the preview runs or a grab
            // waits, as they would from a driver that only delivers then.
            if ((m_previewOn || m_grabPending) && m_frameCallback)
                m_frameCallback(*this, frame);
            // A grab is settled by the first frame delivered after it, whether or not a frame
            // callback is set.
            m_grabPending = false;
            const auto now = std::chrono::steady_clock::now();
            // A rate of 100 ms lets at most ten frames per second reach the parent; 0 passes every
            // frame.
            if (m_previewOn && m_parent &&
                now - m_lastPreview >= std::chrono::milliseconds(m_previewRateMs)) {
                m_lastPreview = now;
                m_parent->PreviewFrame(frame);
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
}

// ---------------------------------------------------------------------------
// Other messages

int CaptureWindow::GetVideoFormat(BitmapInfoHeader& format) const {
    if (!m_connected)
        return 0;
    format = m_format;
    return 1;
}

int CaptureWindow::GetSequenceSetup(SequenceSetup& setup) const {
    setup = m_setup;
    return 1;
}

int CaptureWindow::SetSequenceSetup(const SequenceSetup& setup) {
    m_setup = setup;
    return 1;
}

int CaptureWindow::SetPreviewRate(int ms) {
    // Negative rates become 0, which previews every frame.
    m_previewRateMs = ms < 0 ? 0 : ms;
    return 1;
}

int CaptureWindow::SetPreview(bool on) {
    if (!m_connected) {
        m_previewOn = false;
        return 0;
    }
    m_previewOn = on;
    return 1;
}

int CaptureWindow::Abort() {
    m_grabPending = false;
    return 1;
}

int CaptureWindow::GrabFrame() {
    if (!m_connected)
        return 0;
    // A grab takes the picture over from the preview, which stays off until it
    // is turned on again.
    m_previewOn = false;
    m_grabPending = true;
    return 1;
}

// Runs the whole recording on the worker and returns only when it ends, keeping the loop going
// itself.
int CaptureWindow::Sequence() {
    if (!m_connected || m_sequence)
        return 0;
    const SequenceSetup setup = m_setup;
    // A recording needs a period, an enabled limit and a nonzero time limit.
    if (setup.microSecPerFrame == 0 || !setup.limitEnabled || setup.timeLimit == 0)
        return 0;
    m_captureFileReady = false;
    m_captureFile = WorkPath("capture.avi");
    // Without a work folder there is nowhere to record.
    if (WorkFolder().empty())
        return 0;

    auto seq = std::make_unique<RunningSequence>();
    if (!seq->recorder.Open(m_captureFile, m_format.width, m_format.height, setup.microSecPerFrame))
        return 0;
    seq->period = setup.microSecPerFrame;
    // Seconds to microseconds: 10 s gives 10000000, the bound on due times in DeliverFrame.
    seq->limit = uint64_t(setup.timeLimit) * 1000000;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_captureControlCallback)
            m_captureControlCallback(*this, CaptureState::Preroll);
    }
    // The clock starts after the recorder opens, so opening time is not counted as recording.
    seq->start = std::chrono::steady_clock::now();
    m_sequence = std::move(seq);

    // The sender waits for the whole sequence; meanwhile this loop keeps the
    // frames and bus messages flowing. A short timer wakes it to check the clock.
    gst::SourcePtr tick(g_timeout_source_new(50));
    g_source_set_callback(
        tick.get(), [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(tick.get(), m_context.get());
    const auto limit = std::chrono::seconds(setup.timeLimit);
    bool stopped = false;
    // Each iteration blocks until a source is ready, at most about 50 ms thanks to the tick;
    // deliveries run in it and push frames to the recorder. A bus error clears m_connected through
    // SourceLost and ends the loop.
    while (m_connected && !stopped) {
        g_main_context_iteration(m_context.get(), TRUE);
        if (std::chrono::steady_clock::now() - m_sequence->start >= limit)
            break;
        std::lock_guard lock(m_stateMutex);
        // A control callback returning false stops the recording early.
        if (m_captureControlCallback && !m_captureControlCallback(*this, CaptureState::Capturing))
            stopped = true;
    }
    tick.reset();
    // m_sequence is null from here, so later frames go to the frame callback path again.
    std::unique_ptr<RunningSequence> done = std::move(m_sequence);
    const bool sourceLost = !m_connected;
    const bool finished = done->recorder.Finish();
    if (sourceLost || !finished)
        return 0;

    // 10 s at 33333 µs expects 300 frames; 285 written drops 15, and 1500 exceeds 300 times
    // percentDropForError only when that is 4 or less.
    const uint64_t expected = uint64_t(setup.timeLimit) * 1000000 / setup.microSecPerFrame;
    const uint64_t written = done->recorder.FramesWritten();
    const uint64_t dropped = expected > written ? expected - written : 0;
    // A recording stopped early expects fewer frames, so it skips the drop check.
    if (!stopped && dropped * 100 > expected * setup.percentDropForError) {
        gst::CaptureLog("too many frames were dropped while recording");
        return 0;
    }
    // Only a finished recording within the drop limit can be saved with FileSaveAs.
    m_captureFileReady = true;
    return 1;
}

int CaptureWindow::FileSaveAs(const std::string& path) {
    if (!m_captureFileReady)
        return 0;
    std::ifstream in(m_captureFile, std::ios::binary);
    if (!in)
        return 0;
    // The whole recording is read into memory and written to the target in one atomic write.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that failed before the end of the file saves nothing.
    if (!in.good() && !in.eof())
        return 0;
    return WriteFileAtomically(path, bytes.data(), bytes.size()) ? 1 : 0;
}

}  // namespace pelorin
