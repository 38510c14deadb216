/*
 * Starts GStreamer at most once per process, logs capture problems on standard error, and turns a
 * bus message into readable text. GLib-owned errors and strings go straight into owning pointers,
 * so every return path frees them.
 */
#include "GstSupport.h"

#include <cstdio>
#include <mutex>

namespace pelorin::gst {

bool EnsureInitialised() {
    static std::once_flag once;
    static bool ok = false;
    // Concurrent first callers all wait for this single init. A failed start is cached and never
    // retried.
    std::call_once(once, [] {
        GError* raw = nullptr;
        ok = gst_init_check(nullptr, nullptr, &raw);
        ErrorPtr error(raw);
        if (!ok)
            CaptureLog(std::string("GStreamer cannot start: ") +
                       (error ? error->message : "unknown reason"));
    });
    return ok;
}

void CaptureLog(const std::string& text) {
    std::fprintf(stderr, "capture: %s\n", text.c_str());
}

std::string DescribeError(GstMessage* message) {
    if (!message)
        return "no answer from the video source";
    // A null message (such as a timed-out pop) and end-of-stream are answered before parsing,
    // since only an error message can be parsed.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        return "the video source ended";
    GError* raw = nullptr;
    gchar* rawDebug = nullptr;
    gst_message_parse_error(message, &raw, &rawDebug);
    ErrorPtr error(raw);
    CharPtr debug(rawDebug);
    std::string text = error ? error->message : "unknown error";
    if (debug)
        text += std::string(" (") + debug.get() + ")";
    return text;
}

}  // namespace pelorin::gst
