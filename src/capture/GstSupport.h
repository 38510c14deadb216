#pragma once
// The GStreamer handles the capture holds, each owned by a unique_ptr, and the
// one-time library start. Only the capture's own files include this.
#include <memory>
#include <string>

#include <gst/gst.h>

namespace pelorin::gst {

// Starts GStreamer once per process; false (and logged) when it cannot start.
bool EnsureInitialised();

// A line on standard error for things no window shows: driver errors, a worker
// that would not end. The windows decide what the user sees.
void CaptureLog(const std::string& text);

struct ObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            gst_object_unref(p);
    }
};
struct SampleUnref {
    void operator()(GstSample* p) const {
        if (p)
            gst_sample_unref(p);
    }
};
struct CapsUnref {
    void operator()(GstCaps* p) const {
        if (p)
            gst_caps_unref(p);
    }
};
struct MessageUnref {
    void operator()(GstMessage* p) const {
        if (p)
            gst_message_unref(p);
    }
};
struct ErrorFree {
    void operator()(GError* p) const {
        if (p)
            g_error_free(p);
    }
};
struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
struct MainContextUnref {
    void operator()(GMainContext* p) const {
        if (p)
            g_main_context_unref(p);
    }
};
struct MainLoopUnref {
    void operator()(GMainLoop* p) const {
        if (p)
            g_main_loop_unref(p);
    }
};
struct SourceDestroy {
    void operator()(GSource* p) const {
        if (p) {
            g_source_destroy(p);
            g_source_unref(p);
        }
    }
};

using ElementPtr = std::unique_ptr<GstElement, ObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, ObjectUnref>;
using PadPtr = std::unique_ptr<GstPad, ObjectUnref>;
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;
using MainLoopPtr = std::unique_ptr<GMainLoop, MainLoopUnref>;
using SourcePtr = std::unique_ptr<GSource, SourceDestroy>;

// The text of an error message on a bus ("Could not open device ...: reason").
std::string DescribeError(GstMessage* message);

}  // namespace pelorin::gst
