/*
 * Builds an appsrc, videoconvert, jpegenc, avimux and filesink pipeline and feeds it frames
 * stamped with times of their own. Open must come first. Push stamps each buffer at its index
 * times the period. Finish sends end-of-stream and waits for the muxer before tearing down. The
 * first push failure latches m_failed, so later pushes and Finish return false. Close serves every
 * path and the destructor, and leaves the recorder ready for another Open.
 */
#include "SequenceRecorder.h"

#include <gst/app/gstappsrc.h>

namespace pelorin {

SequenceRecorder::~SequenceRecorder() {
    Close();
}

void SequenceRecorder::Close() {
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_pipeline.reset();
    m_source = nullptr;
}

bool SequenceRecorder::Open(const std::string& path, int width, int height,
                            uint32_t microSecPerFrame) {
    // Reopening discards any unfinished recording, and the counters reset even when the arguments
    // below are then rejected.
    Close();
    m_written = 0;
    m_failed = false;
    if (width <= 0 || height <= 0 || microSecPerFrame == 0)
        return false;
    // Example: 250000 µs per frame gives 250000000 ns, a 250 ms period, which is 4 frames per
    // second.
    m_periodNs = uint64_t(microSecPerFrame) * 1000;

    // ref_sink takes over the floating reference, so the unique_ptr holds the only one.
    gst::ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("sequence"))));
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* encode = gst_element_factory_make("jpegenc", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (!src || !convert || !encode || !mux || !sink) {
        // Elements not yet in a bin are floating, so sinking and then unreffing destroys each one
        // that was made.
        for (GstElement* e : {src, convert, encode, mux, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst::CaptureLog("the AVI writer (jpegenc, avimux) is not installed");
        return false;
    }
    gst_bin_add_many(GST_BIN(pipeline.get()), src, convert, encode, mux, sink, nullptr);
    if (!gst_element_link_many(src, convert, encode, mux, sink, nullptr))
        return false;

    // The declared rate is 1000000/microSecPerFrame frames per second, e.g. 1000000/250000 = 4.
    gst::CapsPtr caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width",
                                          G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                          "framerate", GST_TYPE_FRACTION, 1000000,
                                          static_cast<int>(microSecPerFrame), nullptr));
    // Time format makes appsrc use the PTS set in Push. With max-bytes 0 the queue has no byte
    // limit, and with block off a push never waits on the encoder.
    g_object_set(src, "caps", caps.get(), "format", GST_FORMAT_TIME, "is-live", FALSE, "block",
                 FALSE, "max-bytes", guint64(0), nullptr);
    g_object_set(sink, "location", path.c_str(), nullptr);

    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The first error posted on the bus explains the failed start, and DescribeError also
        // copes when there is none.
        gst::BusPtr bus(gst_element_get_bus(pipeline.get()));
        gst::MessagePtr msg(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        gst::CaptureLog("cannot record a sequence: " + gst::DescribeError(msg.get()));
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    m_pipeline = std::move(pipeline);
    // m_source is borrowed and lives exactly as long as the pipeline that now owns it.
    m_source = src;
    return true;
}

bool SequenceRecorder::Push(GstBuffer* buffer, uint64_t index) {
    if (!m_source || m_failed || !buffer)
        return false;
    // A shallow copy: new timestamps, the same pixel memory.
    GstBuffer* stamped = gst_buffer_copy(buffer);
    // Example: index 3 at a 250 ms period is stamped 750 ms and lasts 250 ms. Skipped indexes
    // become gaps in time.
    GST_BUFFER_PTS(stamped) = index * m_periodNs;
    GST_BUFFER_DTS(stamped) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(stamped) = m_periodNs;
    // push_buffer takes ownership of stamped whether or not it succeeds.
    if (gst_app_src_push_buffer(GST_APP_SRC(m_source), stamped) != GST_FLOW_OK) {
        m_failed = true;
        return false;
    }
    ++m_written;
    return true;
}

bool SequenceRecorder::Finish() {
    if (!m_pipeline)
        return false;
    // After a failed push, no end-of-stream is sent and there is no wait; Close then stops the
    // pipeline at once.
    bool ok = !m_failed && gst_app_src_end_of_stream(GST_APP_SRC(m_source)) == GST_FLOW_OK;
    if (ok) {
        // The muxer writes the AVI index when the end of the stream reaches it;
        // stopping before that would leave a file players reject.
        gst::BusPtr bus(gst_element_get_bus(m_pipeline.get()));
        // Waits up to 30 seconds for end-of-stream to pass the sink, or for an error. A timeout
        // leaves msg null, which DescribeError reports as no answer.
        gst::MessagePtr msg(gst_bus_timed_pop_filtered(
            bus.get(), 30 * GST_SECOND,
            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        ok = msg && GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_EOS;
        if (!ok)
            gst::CaptureLog("the sequence file could not be finished: " +
                            gst::DescribeError(msg.get()));
    }
    Close();
    // A file with no frames counts as a failure even when it was closed properly.
    return ok && m_written > 0;
}

}  // namespace pelorin
