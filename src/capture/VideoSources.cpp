/*
 * Lists video sources: a test-time override when one is set, otherwise the test pattern (when the
 * environment asks for it) followed by the V4L2 cameras found by GStreamer's device monitor. The
 * override sits behind a mutex, so a test may replace it while another thread is listing.
 */
#include "VideoSources.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "GstSupport.h"

namespace pelorin {

namespace {
std::mutex g_overrideMutex;
std::optional<std::vector<VideoSourceInfo>> g_override;

bool TestCameraWanted() {
    // Only the exact value "1" enables the test pattern; "true" or "yes" do not.
    const char* v = std::getenv("PELORIN_TEST_CAMERA");
    return v && std::strcmp(v, "1") == 0;
}

std::string StructureString(const GstStructure* s, const char* field) {
    // A missing structure and a missing field both give an empty string, which callers treat as
    // absent.
    const gchar* v = s ? gst_structure_get_string(s, field) : nullptr;
    return v ? v : "";
}

void AppendV4l2Devices(std::vector<VideoSourceInfo>& out) {
    // Without GStreamer the list just lacks cameras, while the test pattern still appears.
    if (!gst::EnsureInitialised())
        return;
    std::unique_ptr<GstDeviceMonitor, gst::ObjectUnref> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    // The returned list and its device references belong to the caller and are released after the
    // loop.
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* it = devices; it; it = it->next) {
        GstDevice* device = GST_DEVICE(it->data);
        std::unique_ptr<GstStructure, decltype(&gst_structure_free)> props(
            gst_device_get_properties(device), &gst_structure_free);
        // Other providers (PipeWire, libcamera) may show the same camera again;
        // the V4L2 node is the one we open.
        if (StructureString(props.get(), "device.api") != "v4l2")
            continue;
        // api.v4l2.path is tried first and device.path is the fallback. A device with neither is
        // skipped.
        std::string path = StructureString(props.get(), "api.v4l2.path");
        if (path.empty())
            path = StructureString(props.get(), "device.path");
        if (path.empty())
            continue;
        gst::CharPtr name(gst_device_get_display_name(device));
        VideoSourceInfo info;
        info.kind = VideoSourceInfo::Kind::V4l2Device;
        // Without a display name, the device path doubles as the name.
        info.name = name ? name.get() : path;
        info.device = path;
        out.push_back(std::move(info));
    }
    g_list_free_full(devices, gst_object_unref);
}
}  // namespace

VideoSourceInfo TestPatternSource() {
    VideoSourceInfo info;
    info.kind = VideoSourceInfo::Kind::TestPattern;
    info.name = "Test pattern";
    info.device = "videotestsrc";
    return info;
}

std::vector<VideoSourceInfo> ListVideoSources() {
    {
        std::lock_guard lock(g_overrideMutex);
        // A copy is returned, so later overrides never change a list already handed out.
        if (g_override)
            return *g_override;
    }
    std::vector<VideoSourceInfo> sources;
    if (TestCameraWanted())
        sources.push_back(TestPatternSource());
    AppendV4l2Devices(sources);
    return sources;
}

void SetVideoSourcesForTesting(std::optional<std::vector<VideoSourceInfo>> sources) {
    std::lock_guard lock(g_overrideMutex);
    g_override = std::move(sources);
}

}  // namespace pelorin
