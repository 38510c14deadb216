#include "SweepVideo.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace pelorin {

namespace {

struct ObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            gst_object_unref(p);
    }
};
using Element = std::unique_ptr<GstElement, ObjectUnref>;

struct MessageUnref {
    void operator()(GstMessage* p) const {
        if (p)
            gst_message_unref(p);
    }
};

bool StartGStreamer() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = gst_init_check(nullptr, nullptr, nullptr); });
    return started;
}

// Hands every frame to the pipeline's source, then the end of the stream.
bool PushFrames(GstElement* source, const std::vector<CImage>& frames, int framesPerSecond) {
    const GstClockTime duration = gst_util_uint64_scale(1, GST_SECOND, framesPerSecond);
    for (size_t i = 0; i < frames.size(); ++i) {
        const CImage& f = frames[i];
        // Rows 4-byte aligned, as the raw BGR video format lays them out.
        const size_t bytes = f.GetRowStride() * f.GetHeight();
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_fill(buffer, 0, f.Data(), bytes);
        GST_BUFFER_PTS(buffer) = i * duration;
        GST_BUFFER_DURATION(buffer) = duration;
        GstFlowReturn flow = GST_FLOW_OK;
        g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
        gst_buffer_unref(buffer);
        if (flow != GST_FLOW_OK)
            return false;
    }
    GstFlowReturn flow = GST_FLOW_OK;
    g_signal_emit_by_name(source, "end-of-stream", &flow);
    return flow == GST_FLOW_OK;
}

// Waits for the end of the stream or an error (at most a minute).
bool WaitForEnd(GstElement* pipeline) {
    std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(pipeline));
    std::unique_ptr<GstMessage, MessageUnref> message(gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
}

bool Encode(const std::string& temp, const std::vector<CImage>& frames, int framesPerSecond) {
    char description[512];
    std::snprintf(description, sizeof description,
                  "appsrc name=frames format=time caps=video/x-raw,format=BGR,width=%u,height=%u,"
                  "framerate=%d/1 ! videoconvert ! vp8enc deadline=1 ! webmmux ! filesink "
                  "name=file",
                  frames[0].GetWidth(), frames[0].GetHeight(), framesPerSecond);
    GError* parseError = nullptr;
    Element pipeline(gst_parse_launch(description, &parseError));
    if (parseError)
        g_error_free(parseError);
    if (!pipeline)
        return false;
    Element source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "frames"));
    Element sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "file"));
    if (!source || !sink)
        return false;
    g_object_set(sink.get(), "location", temp.c_str(), nullptr);
    bool ok = gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    ok = ok && PushFrames(source.get(), frames, framesPerSecond) && WaitForEnd(pipeline.get());
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return ok;
}

}  // namespace

bool WriteSweepVideo(const std::string& path, const std::vector<CImage>& frames,
                     int framesPerSecond, std::string& error) {
    error.clear();
    if (frames.empty() || frames[0].IsEmpty()) {
        error = "Aucune image à enregistrer.";
        return false;
    }
    for (const CImage& f : frames) {
        if (f.GetBits() != 24 || f.GetWidth() != frames[0].GetWidth() ||
            f.GetHeight() != frames[0].GetHeight()) {
            error = "Les images de l'animation doivent être de même taille.";
            return false;
        }
    }
    if (!StartGStreamer()) {
        error = "La vidéo ne peut pas être faite : GStreamer ne démarre pas.";
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path temp = target.parent_path() / (".~" + target.filename().string() + ".part");
    std::error_code ec;
    const bool encoded = Encode(temp.string(), frames, std::clamp(framesPerSecond, 1, 60));
    if (encoded && fs::file_size(temp, ec) > 0 && !ec) {
        fs::rename(temp, target, ec);
        if (!ec)
            return true;
    }
    fs::remove(temp, ec);
    error = encoded ? "Unable to create file" : "La vidéo n'a pas pu être codée.";
    return false;
}

}  // namespace pelorin
