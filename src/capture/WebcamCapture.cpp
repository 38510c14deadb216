#include "WebcamCapture.h"

#include <chrono>
#include <cstring>
#include <filesystem>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <strings.h>

namespace pelorin {

namespace {
using Clock = std::chrono::steady_clock;

std::string ErrorText(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        return "its stream ended";
    g_autoptr(GError) error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    return error ? error->message : "unknown error";
}

// Calls use with the sample's picture, mapped for reading while it runs.
template <class Use>
bool WithFrame(GstSample* sample, const Use& use) {
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return false;
    use(VideoFrame{static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                   GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                   size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0))});
    gst_video_frame_unmap(&frame);
    return true;
}
}  // namespace

// A sequence being recorded into a Motion-JPEG AVI file. Frame n of the file
// is the camera's newest frame n periods after the start, so the file keeps
// time when the camera skips. It is written under a temporary name and takes
// the path only once the muxer has written its index: what is there plays.
struct WebcamCapture::Recording {
    std::string path;
    std::string temporary;
    uint64_t periodUs = 0;
    int wanted = 0;
    int written = 0;
    bool failed = false;
    Clock::time_point start;
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;  // owned by pipeline

    ~Recording() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    bool Open(int width, int height) {
        // appsrc never blocks the camera's thread: frames queue for the encoder.
        pipeline = gst_parse_launch(
            "appsrc name=frames format=time block=false max-bytes=0"
            " ! videoconvert ! jpegenc ! avimux ! filesink name=file",
            nullptr);
        if (!pipeline)
            return false;
        source = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
        gst_object_unref(source);
        GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
        g_object_set(file, "location", temporary.c_str(), nullptr);
        gst_object_unref(file);
        g_autoptr(GstCaps) caps = gst_caps_new_simple(
            "video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT, width, "height",
            G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 1000000, int(periodUs), nullptr);
        g_object_set(source, "caps", caps, nullptr);
        return gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    // Every period begun since the last frame gets this one.
    void Offer(GstBuffer* frame) {
        const auto due = (Clock::now() - start) / std::chrono::microseconds(periodUs);
        while (!failed && written < wanted && written <= due) {
            GstBuffer* stamped = gst_buffer_copy(frame);  // the same pixels, a time of its own
            GST_BUFFER_PTS(stamped) = written * periodUs * 1000;
            GST_BUFFER_DTS(stamped) = GST_CLOCK_TIME_NONE;
            GST_BUFFER_DURATION(stamped) = periodUs * 1000;
            failed = gst_app_src_push_buffer(GST_APP_SRC(source), stamped) != GST_FLOW_OK;
            written += failed ? 0 : 1;
        }
    }
    bool Finish() {
        bool ok =
            !failed && written > 0 && gst_app_src_end_of_stream(GST_APP_SRC(source)) == GST_FLOW_OK;
        if (ok) {
            g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
            g_autoptr(GstMessage) end = gst_bus_timed_pop_filtered(
                bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
            ok = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        std::error_code error;
        if (ok)
            std::filesystem::rename(temporary, path, error);
        return ok && !error;
    }
};

struct CaptureCallbacks {
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self) {
        if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
            static_cast<WebcamCapture*>(self)->TakeSample(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }
    // Watches the bus on the thread that posts to it; nothing else reads the
    // bus, so every message is dropped once seen.
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
        const auto type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS)
            static_cast<WebcamCapture*>(self)->SourceStopped(ErrorText(message));
        return GST_BUS_DROP;
    }
};

WebcamCapture::~WebcamCapture() {
    Stop();
}

std::string WebcamCapture::Error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool WebcamCapture::Fail(const std::string& error) {
    std::lock_guard lock(m_mutex);
    m_error = error;
    return false;
}

bool WebcamCapture::Start(const Camera& camera, const CameraMode& mode) {
    Stop();
    const std::string description = camera.source + " ! " + mode.Caps() +
                                    (mode.IsMjpeg() ? " ! jpegdec" : "") +
                                    " ! videoconvert ! video/x-raw,format=BGR"
                                    " ! appsink name=sink max-buffers=1 drop=true sync=false";
    g_autoptr(GError) parseError = nullptr;
    if (StartGStreamer())
        m_pipeline = gst_parse_launch(description.c_str(), &parseError);
    if (!m_pipeline || parseError) {
        // A source or decoder that is not installed ends here.
        const std::string why = parseError ? parseError->message : "GStreamer cannot start";
        Stop();
        return Fail(camera.name + ": " + why);
    }
    g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &CaptureCallbacks::OnBusMessage, this, nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CaptureCallbacks::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);

    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    std::unique_lock lock(m_mutex);
    if (m_changed.wait_for(lock, std::chrono::seconds(5),
                           [&] { return m_frameCount > 0 || m_stopReason; }) &&
        !m_stopReason)
        return true;
    const std::string why = m_stopReason ? *m_stopReason : "no picture within 5 seconds";
    lock.unlock();
    Stop();
    return Fail(camera.name + ": " + why);
}

void WebcamCapture::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;  // errors of the shutdown itself are no news
    }
    if (m_pipeline) {
        // Joins the streaming threads: no handler runs after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    std::lock_guard lock(m_mutex);
    if (m_latest)
        gst_sample_unref(m_latest);
    m_latest = nullptr;
    m_frameCount = 0;
    m_stopReason.reset();
    m_error.clear();
    m_stopping = false;
}

void WebcamCapture::SourceStopped(const std::string& reason) {
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_stopReason)
            return;
        m_stopReason = reason;
        m_error = "The camera stopped: " + reason;
        tell = m_frameCount > 0;  // before the first frame Start reports it
    }
    m_changed.notify_all();
    if (tell && m_onStop)
        m_onStop(reason);
}

void WebcamCapture::TakeSample(GstSample* sample) {
    {
        std::lock_guard lock(m_mutex);
        if (m_latest)
            gst_sample_unref(m_latest);
        m_latest = gst_sample_ref(sample);
        ++m_frameCount;
        if (m_recording)
            m_recording->Offer(gst_sample_get_buffer(sample));
    }
    m_changed.notify_all();
    if (m_onFrame)
        WithFrame(sample, m_onFrame);
}

bool WebcamCapture::GrabFrame(CStdImage& picture) {
    std::unique_lock lock(m_mutex);
    const uint64_t seen = m_frameCount;
    const bool came = m_pipeline && !m_stopReason &&
                      m_changed.wait_for(lock, std::chrono::milliseconds(kGrabTimeoutMs),
                                         [&] { return m_frameCount > seen || m_stopReason; }) &&
                      !m_stopReason;
    if (!came) {
        m_error = m_stopReason ? "The camera stopped: " + *m_stopReason
                  : m_pipeline ? "The camera gave no frame within 2 seconds"
                               : "The camera is not running";
        return false;
    }
    GstSample* sample = gst_sample_ref(m_latest);
    lock.unlock();
    CStdImage copy;
    WithFrame(sample, [&](const VideoFrame& f) {
        if (copy.AllocUninitialised(uint32_t(f.width), uint32_t(f.height), 24))
            for (int y = 0; y < f.height; ++y)
                std::memcpy(copy.Row(uint32_t(y)), f.data + size_t(y) * f.stride,
                            size_t(f.width) * 3);
    });
    gst_sample_unref(sample);
    if (copy.IsEmpty())
        return Fail("The camera's frame cannot be read");
    picture = std::move(copy);
    return true;
}

bool WebcamCapture::RecordSequence(const std::string& path, double framesPerSecond, int seconds) {
    if (!(framesPerSecond >= 0.01 && framesPerSecond <= 1000) || seconds <= 0 || seconds > 3600)
        return Fail("A sequence lasts 1 to 3600 seconds at 0.01 to 1000 frames per second");
    Recording recording;
    recording.path = path;
    recording.temporary = path + ".recording";
    recording.periodUs = uint64_t(1000000.0 / framesPerSecond);
    recording.wanted = int(uint64_t(seconds) * 1000000 / recording.periodUs);
    int width = 0, height = 0;
    std::unique_lock lock(m_mutex);
    if (!m_latest || m_stopReason) {
        lock.unlock();
        return m_pipeline ? false : Fail("The camera is not running");
    }
    WithFrame(m_latest, [&](const VideoFrame& f) { width = f.width, height = f.height; });
    lock.unlock();
    if (!recording.Open(width, height))
        return Fail("Unable to create file");
    lock.lock();
    recording.start = Clock::now();
    m_recording = &recording;
    // A little beyond the end, for a camera whose last frame comes late.
    m_changed.wait_for(
        lock, std::chrono::microseconds(recording.periodUs * (recording.wanted + 2)),
        [&] { return recording.written >= recording.wanted || recording.failed || m_stopReason; });
    m_recording = nullptr;
    const std::string stopped = m_stopReason ? ": " + *m_stopReason : "";
    lock.unlock();
    const int frames = recording.written;
    const bool saved = recording.Finish();
    if (frames < recording.wanted)
        return Fail("The camera stopped after " + std::to_string(frames) + " of " +
                    std::to_string(recording.wanted) + " frames" + stopped +
                    (saved ? "; the part recorded is kept" : ""));
    return saved || Fail("Unable to create file");
}

bool WebcamCapture::SaveFrame(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    const char* extension = dot == std::string::npos ? "" : path.c_str() + dot;
    if (!strcasecmp(extension, ".avi"))
        return RecordSequence(path, 4.0, 10);
    if (strcasecmp(extension, ".bmp"))
        return Fail("Frames are saved as .bmp or .avi files");
    CStdImage frame;
    return GrabFrame(frame) && (frame.Save(path) || Fail("Unable to create file"));
}

}  // namespace pelorin
