/*
 * Writes a video through a GStreamer pipeline built from a fixed head (appsrc, videoconvert), the
 * caller's encoder and muxer, and a filesink aimed at a hidden temporary file. Open must come
 * before Add, and Add before Finish. Finish sends end-of-stream, waits for the bus to report EOS
 * or an error, closes the pipeline and only then renames the temporary onto the target. Close is
 * shared by every path and clears both element pointers, so Add refuses frames once the pipeline
 * is gone. The destructor removes whatever temporary is left.
 */
#include "VideoFileWriter.h"

#include <filesystem>
#include <system_error>

#include <gst/app/gstappsrc.h>

#include "Pipeline.h"

namespace pelorin {

namespace fs = std::filesystem;

namespace {
// Hidden beside the target, so that the rename stays on one file system.
std::string TemporaryFor(const std::string& path) {
    const fs::path target(path);
    // Example: "out/a.avi" gives "out/.~a.avi.part".
    return (target.parent_path() / (".~" + target.filename().string() + ".part")).string();
}
}  // namespace

VideoFileWriter::VideoFileWriter(std::string path)
    : m_path(std::move(path)), m_temporary(TemporaryFor(m_path)) {}

VideoFileWriter::~VideoFileWriter() {
    Close();
    std::error_code ignored;
    // After a successful Finish the temporary has been renamed away, so this removal fails
    // silently; the error code keeps it from throwing.
    fs::remove(m_temporary, ignored);
}

void VideoFileWriter::Close() {
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_clear_object(&m_pipeline);
    m_frames = nullptr;
}

bool VideoFileWriter::Open(const std::string& frameCaps, FrameRate rate,
                           const std::string& encoderAndMuxer) {
    Close();
    // Both parts are checked here because Add divides by the numerator and multiplies by the
    // denominator.
    if (rate.numerator <= 0 || rate.denominator <= 0)
        return false;
    m_rate = rate;
    std::string error;
    m_pipeline = LaunchPipeline("appsrc name=frames format=time ! videoconvert ! " +
                                    encoderAndMuxer + " ! filesink name=file",
                                error);
    g_autoptr(GstCaps) caps = gst_caps_from_string(frameCaps.c_str());
    // The caps must parse to exactly one structure before the frame rate is written into them.
    if (!m_pipeline || !caps || gst_caps_get_size(caps) != 1) {
        Close();
        return false;
    }
    gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, rate.numerator, rate.denominator,
                        nullptr);
    // Set as properties, not written into the description: a path may hold
    // any character.
    gst_child_proxy_set(GST_CHILD_PROXY(m_pipeline), "file::location", m_temporary.c_str(),
                        "frames::caps", caps, nullptr);
    m_frames = gst_bin_get_by_name(GST_BIN(m_pipeline), "frames");
    // The pointer is borrowed from the pipeline; it stays valid until Close drops the pipeline and
    // clears it.
    gst_object_unref(m_frames);  // the pipeline holds it
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Close();
        return false;
    }
    return true;
}

bool VideoFileWriter::Add(GstBuffer* frame, long index) {
    if (!m_frames || index < 0)
        return false;
    // Times from the index, not summed periods: a rate such as 1000000/333333
    // drifts nowhere.
    const auto at = [&](long i) {
        // For 30/1, frame 1 starts at 33333333 ns and frame 2 at 66666666 ns. The scale rounds
        // down, so frame 2 lasts 33333334 ns to reach 100000000.
        return gst_util_uint64_scale(guint64(i), guint64(m_rate.denominator) * GST_SECOND,
                                     guint64(m_rate.numerator));
    };
    GstBuffer* stamped = gst_buffer_copy(frame);  // the same memory, a time of its own
    GST_BUFFER_PTS(stamped) = at(index);
    GST_BUFFER_DTS(stamped) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(stamped) = at(index + 1) - at(index);
    // The push takes ownership of stamped, whether or not it succeeds.
    return gst_app_src_push_buffer(GST_APP_SRC(m_frames), stamped) == GST_FLOW_OK;
}

bool VideoFileWriter::Add(const void* pixels, size_t bytes, long index) {
    // The auto pointer drops this buffer after Add, which pushes its own copy.
    g_autoptr(GstBuffer) frame = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    if (!frame || gst_buffer_fill(frame, 0, pixels, bytes) != bytes)
        return false;
    return Add(frame, index);
}

VideoFileWriter::Outcome VideoFileWriter::Finish() {
    bool ended = m_frames && gst_app_src_end_of_stream(GST_APP_SRC(m_frames)) == GST_FLOW_OK;
    if (ended) {
        g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
        g_autoptr(GstMessage) end = gst_bus_timed_pop_filtered(
            bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ended = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    }
    Close();  // the file sink closes its file here
    if (!ended)
        return Outcome::NotEncoded;
    std::error_code error;
    // An empty file is NotPlaced; the destructor then deletes it.
    if (fs::file_size(m_temporary, error) == 0 || error)
        return Outcome::NotPlaced;
    fs::rename(m_temporary, m_path, error);
    return error ? Outcome::NotPlaced : Outcome::Written;
}

}  // namespace pelorin
