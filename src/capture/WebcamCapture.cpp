/*
 * Runs one camera as a GStreamer pipeline ending in an appsink, and shares its newest sample with
 * the owner's thread through m_mutex and m_changed. The streaming thread enters through
 * TakeSample, which replaces m_latest and counts frames, and through SourceStopped, which records
 * why the camera ended. Start, GrabFrame and RecordSequence wait on the condition for those
 * changes. Stop sets m_stopReason before taking the pipeline down, so the shutdown's own messages
 * are ignored, and then clears the shared state.
 */
#include "WebcamCapture.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <strings.h>

#include "Pipeline.h"
#include "VideoFileWriter.h"

namespace pelorin {

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Calls use with the sample's picture, mapped for reading while it runs.
// BGR rows from GStreamer are 4-byte aligned, as a picture's are.
template <class Use>
void WithFrame(GstSample* sample, const Use& use) {
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return;
    CStdImage picture;
    const auto width = uint32_t(GST_VIDEO_FRAME_WIDTH(&frame));
    // The view borrows the rows as they lie, so a plane whose stride differs from CStdImage's
    // 24-bit stride for this width is skipped and use never runs.
    if (size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)) == CStdImage::StrideFor(width, 24) &&
        picture.AttachBorrowed(static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), width,
                               uint32_t(GST_VIDEO_FRAME_HEIGHT(&frame)), 24))
        use(std::as_const(picture));
    // Unmapped as soon as use returns, which is why the picture cannot outlive the call.
    gst_video_frame_unmap(&frame);
}
}  // namespace

bool WebcamCapture::Fail(const std::string& error) {
    m_error = error;
    return false;
}

bool WebcamCapture::Start(const Camera& camera, const CameraMode& mode) {
    Stop();
    // Example: an MJPEG mode gives "source ! caps ! jpegdec ! videoconvert !
    // video/x-raw,format=BGR ! appsink ...". max-buffers=1 with drop keeps only the newest frame,
    // and sync=false hands it on without waiting for the clock.
    const std::string description = camera.source + " ! " + mode.Caps() +
                                    (mode.IsMjpeg() ? " ! jpegdec" : "") +
                                    " ! videoconvert ! video/x-raw,format=BGR"
                                    " ! appsink name=sink max-buffers=1 drop=true sync=false";
    // Each failure after launch goes through Stop, so a half-started pipeline never lingers.
    const auto fail = [&](const std::string& why) {
        Stop();
        return Fail(camera.name + ": " + why);
    };
    std::string launchError;
    m_pipeline = LaunchPipeline(description, launchError);
    if (!m_pipeline)  // a source or decoder that is not installed
        return fail(launchError);
    // Both run on GStreamer's threads. Nothing else reads the bus, so every
    // message is dropped once seen.
    g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
    // A sync handler runs on the posting thread, and dropping every message keeps the bus from
    // queuing them.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer self) {
            g_autoptr(GError) error = nullptr;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                gst_message_parse_error(message, &error, nullptr);
            // Errors and end-of-stream both end the capture; all other messages are ignored.
            if (error || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                static_cast<WebcamCapture*>(self)->SourceStopped(error ? error->message
                                                                       : "its stream ended");
            return GST_BUS_DROP;
        },
        this, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* sink, gpointer self) {
        // The pulled reference is released by g_autoptr, while TakeSample takes one of its own.
        g_autoptr(GstSample) sample = gst_app_sink_pull_sample(sink);
        if (sample)
            static_cast<WebcamCapture*>(self)->TakeSample(sample);
        return GST_FLOW_OK;
    };
    // get_by_name adds a reference, which is released once the callbacks are set.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);

    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(5),
                       [&] { return m_frameCount > 0 || m_stopReason; });
    // Succeeds only when a frame arrived and the camera has not stopped. A stop before the first
    // frame is reported here rather than through m_onStop.
    if (m_frameCount > 0 && !m_stopReason)
        return true;
    const std::string why = m_stopReason ? *m_stopReason : "no picture within 5 seconds";
    // Released before fail, because Stop takes m_mutex itself.
    lock.unlock();
    return fail(why);
}

void WebcamCapture::Stop() {
    if (m_pipeline) {
        {
            std::lock_guard lock(m_mutex);
            // An empty reason set before the state change makes SourceStopped ignore the errors
            // the shutdown posts.
            m_stopReason.emplace();
        }
        // Joins the streaming threads: no handler runs after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_clear_object(&m_pipeline);
    }
    std::lock_guard lock(m_mutex);
    // Cleared only after the pipeline is gone, so no TakeSample can put a sample back.
    g_clear_pointer(&m_latest, gst_sample_unref);
    m_frameCount = 0;
    m_stopReason.reset();
}

void WebcamCapture::SourceStopped(const std::string& reason) {
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        // Only the first stop is recorded and reported.
        if (m_stopReason)
            return;  // told already, or Stop is at work
        m_stopReason = reason;
        tell = m_frameCount > 0;  // before the first frame Start reports it
    }
    m_changed.notify_all();
    // The handler is called outside the lock, so it can never deadlock against m_mutex.
    if (tell && m_onStop)
        m_onStop(reason);
}

void WebcamCapture::TakeSample(GstSample* sample) {
    {
        std::lock_guard lock(m_mutex);
        if (m_latest)
            gst_sample_unref(m_latest);
        // Keeps a reference of its own, since the caller's is released when the callback returns.
        m_latest = gst_sample_ref(sample);
        ++m_frameCount;
    }
    m_changed.notify_all();
    // The handler runs without the lock, so GrabFrame is not held up while it works.
    if (m_onFrame)
        WithFrame(sample, m_onFrame);
}

bool WebcamCapture::GrabFrame(CStdImage& picture) {
    std::unique_lock lock(m_mutex);
    // Remembering the count makes the wait need a frame newer than this call, not the one already
    // held.
    const uint64_t seen = m_frameCount;
    if (!m_pipeline)
        return Fail("The camera is not running");
    m_changed.wait_for(lock, std::chrono::seconds(2),
                       [&] { return m_frameCount > seen || m_stopReason; });
    if (m_stopReason)
        return Fail("The camera stopped: " + *m_stopReason);
    if (m_frameCount == seen)
        return Fail("The camera gave no frame within 2 seconds");
    // A reference taken under the lock keeps the sample alive even after TakeSample replaces
    // m_latest.
    g_autoptr(GstSample) sample = gst_sample_ref(m_latest);
    lock.unlock();
    CStdImage copy;
    // Assigning to copy makes an owning copy before WithFrame unmaps the borrowed rows.
    WithFrame(sample, [&](const CStdImage& frame) { copy = frame; });
    if (copy.IsEmpty())
        return Fail("The camera's frame cannot be read");
    picture = std::move(copy);
    return true;
}

// Frame n of the file is the camera's newest frame n periods after the
// start, so the file keeps time when the camera skips or stalls.
bool WebcamCapture::RecordSequence(const std::string& path, double framesPerSecond, int seconds) {
    if (!(framesPerSecond >= 0.01 && framesPerSecond <= 1000) || seconds <= 0 || seconds > 3600)
        return Fail("A sequence lasts 1 to 3600 seconds at 0.01 to 1000 frames per second");
    // Example: 4 frames per second gives a 250000 µs period, and 10 seconds then gives 10 s / 250
    // ms = 40 frames.
    const microseconds period(int64_t(1000000 / framesPerSecond));
    const int wanted = int(std::chrono::seconds(seconds) / period);
    std::unique_lock lock(m_mutex);
    if (!m_latest || m_stopReason)
        return Fail(m_stopReason ? "The camera stopped: " + *m_stopReason
                                 : "The camera is not running");
    // The file is declared with the camera's current caps, read from the newest sample.
    g_autofree gchar* caps = gst_caps_to_string(gst_sample_get_caps(m_latest));
    lock.unlock();
    // A Motion-JPEG AVI file, written at the recording's own rate.
    VideoFileWriter file(path);
    // The file rate is 1000000/period frames per second, e.g. 1000000/250000 = 4.
    if (!file.Open(caps, {1000000, int(period.count())}, "jpegenc ! avimux"))
        return Fail("Unable to create file");
    const auto start = Clock::now();
    int written = 0;
    for (; written < wanted; ++written) {
        lock.lock();
        // Frame n waits until n periods after start and returns early only when the camera stops.
        // A deadline already past returns at once, so a slow write is caught up without sleeping.
        const bool stopped = m_changed.wait_until(lock, start + written * period,
                                                  [&] { return m_stopReason.has_value(); });
        g_autoptr(GstSample) sample = stopped ? nullptr : gst_sample_ref(m_latest);
        lock.unlock();
        // The frame newest at each deadline is written, so a frame repeats when the camera is
        // slower than the recording.
        if (!sample || !file.Add(gst_sample_get_buffer(sample), written))
            break;
    }
    // Finish runs only when at least one frame was added.
    const bool saved = written > 0 && file.Finish() == VideoFileWriter::Outcome::Written;
    if (written == wanted && saved)
        return true;
    std::lock_guard guard(m_mutex);
    // Full length with a failed finish, or any failure without a camera stop, is a file error.
    // Otherwise the stop is reported with its count, e.g. "after 12 of 40 frames".
    if (written == wanted || !m_stopReason)
        return Fail("Unable to create file");
    return Fail("The camera stopped after " + std::to_string(written) + " of " +
                std::to_string(wanted) + " frames: " + *m_stopReason +
                (saved ? "; the part recorded is kept" : ""));
}

bool WebcamCapture::SaveFrame(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension();
    // strcasecmp returns 0 on a match, so ".AVI" records just as ".avi" does.
    if (!strcasecmp(extension.c_str(), ".avi"))
        return RecordSequence(path, 4.0, 10);
    if (strcasecmp(extension.c_str(), ".bmp"))
        return Fail("Frames are saved as .bmp or .avi files");
    CStdImage frame;
    // Fail returns false, so a failed Save still yields false with the error set.
    return GrabFrame(frame) && (frame.Save(path) || Fail("Unable to create file"));
}

}  // namespace pelorin
