#include "Pipeline.h"

namespace pelorin {

GstElement* LaunchPipeline(const std::string& description, std::string& error) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        error = "GStreamer cannot start";
        return nullptr;
    }
    g_autoptr(GError) parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    // A recoverable error still gives a pipeline, one that would not do what
    // the description asks: it is refused too.
    if (pipeline && !parseError)
        return pipeline;
    if (pipeline)
        gst_object_unref(pipeline);
    error = parseError ? parseError->message : "the pipeline cannot be built";
    return nullptr;
}

}  // namespace pelorin
