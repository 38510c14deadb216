/*
 * Turns the caps a GStreamer device announces into CameraMode entries and lists the V4L2 cameras
 * that have any. ModeOf reads one caps structure, fixing its rate at the fastest allowed and its
 * format at a single value. ModesOf collects those modes, sorts them and keeps one per size and
 * format. AppendDevices walks the device monitor's video sources through the same path, ParseModes
 * and TestCameras feed caps text into it, and ListCameras puts the test cameras ahead of real
 * devices. Caps and Describe turn a mode back into caps text and a readable line.
 */
#include "Cameras.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <gst/gst.h>
#include <strings.h>

namespace pelorin {

namespace {

// The mode a caps structure announces: a fixed size, raw or MJPEG, at the
// fastest rate it allows (a fraction, a list or a range of them).
std::optional<CameraMode> ModeOf(const GstStructure* announced) {
    const bool mjpeg = gst_structure_has_name(announced, "image/jpeg");
    if (!mjpeg && !gst_structure_has_name(announced, "video/x-raw"))
        return std::nullopt;  // H.264, Bayer, ...: not decoded here
    // Fixating changes the structure, so a copy is worked on; g_autoptr frees it on every return.
    g_autoptr(GstStructure) s = gst_structure_copy(announced);
    // Fixating toward G_MAXINT/1 picks the highest rate the field allows: both {15/1,30/1} and
    // [1/1,30/1] become 30/1.
    gst_structure_fixate_field_nearest_fraction(s, "framerate", G_MAXINT, 1);
    // A format given as a list is narrowed to one value, so the string read below exists.
    gst_structure_fixate_field(s, "format");
    CameraMode mode;
    const char* format = gst_structure_get_string(s, "format");
    // JPEG structures carry no pixel format; naming them MJPEG is what IsMjpeg and Caps test for.
    mode.format = mjpeg ? "MJPEG" : format ? format : "";
    // No rate field leaves fpsNum 0, which Caps and Describe take to mean no rate in their text.
    if (!gst_structure_get_fraction(s, "framerate", &mode.fpsNum, &mode.fpsDen))
        mode.fpsNum = 0, mode.fpsDen = 1;
    // Sizes given as ranges (virtual devices) name no mode.
    const bool sized = gst_structure_get_int(s, "width", &mode.width) &&
                       gst_structure_get_int(s, "height", &mode.height) && mode.width > 0 &&
                       mode.height > 0;
    // A raw structure without a format ends with an empty format and is dropped here.
    return sized && !mode.format.empty() ? std::optional(mode) : std::nullopt;
}

std::vector<CameraMode> ModesOf(const GstCaps* caps) {
    std::vector<CameraMode> modes;
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i)
        if (const auto mode = ModeOf(gst_caps_get_structure(caps, i)))
            modes.push_back(*mode);
    // Raw before MJPEG at one size and rate: it needs no decoding.
    const auto rank = [](const CameraMode& m) {
        // Negated area and rate sort largest and fastest first: 640 x 480 (-307200) comes before
        // 320 x 240 (-76800). The last element puts raw (false) before MJPEG at equal size and
        // rate.
        return std::tuple(-long(m.width) * m.height, -m.Fps(), m.IsMjpeg());
    };
    // A stable sort keeps the announced order among modes of equal rank.
    std::stable_sort(modes.begin(), modes.end(),
                     [&](const CameraMode& a, const CameraMode& b) { return rank(a) < rank(b); });
    // A size and format announced once per rate keeps its fastest, sorted first.
    for (auto kept = modes.begin(); kept != modes.end(); ++kept)
        modes.erase(std::remove_if(kept + 1, modes.end(),
                                   [&](const CameraMode& m) {
                                       // Only entries after kept are erased, so the first, fastest
                                       // mode of each size and format stays; kept lies before the
                                       // erased range and remains a valid iterator.
                                       return m.width == kept->width && m.height == kept->height &&
                                              m.format == kept->format;
                                   }),
                    modes.end());
    return modes;
}

// Yields an empty string for a null structure or a missing field, so callers compare without null
// checks.
std::string StringProperty(const GstStructure* s, const char* field) {
    const gchar* v = s ? gst_structure_get_string(s, field) : nullptr;
    return v ? v : "";
}

void AppendDevices(std::vector<Camera>& out) {
    g_autoptr(GstDeviceMonitor) monitor = gst_device_monitor_new();
    // A null caps filter admits any video source, whatever it announces.
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // g_autolist frees the list and drops the reference on each device.
    g_autolist(GstDevice) devices = gst_device_monitor_get_devices(monitor);
    for (GList* it = devices; it; it = it->next) {
        GstDevice* device = GST_DEVICE(it->data);
        g_autoptr(GstStructure) props = gst_device_get_properties(device);
        // PipeWire or libcamera may show the same camera again; the V4L2
        // node is the one opened here.
        Camera camera;
        // Only devices whose API is v4l2 get a path; any other keeps an empty device and is
        // skipped below.
        if (StringProperty(props, "device.api") == "v4l2") {
            camera.device = StringProperty(props, "api.v4l2.path");
            if (camera.device.empty())
                camera.device = StringProperty(props, "device.path");
        }
        // The path goes into a pipeline description: a quote would end it.
        if (camera.device.empty() || camera.device.find_first_of("\"\\") != std::string::npos)
            continue;
        // g_autofree releases the display name when the iteration ends.
        g_autofree gchar* name = gst_device_get_display_name(device);
        g_autoptr(GstCaps) caps = gst_device_get_caps(device);
        // A device with no display name is shown by its path.
        camera.name = name ? name : camera.device;
        camera.source = "v4l2src device=\"" + camera.device + "\"";
        camera.modes = ModesOf(caps);
        // A camera with no usable mode is left out of the list.
        if (!camera.modes.empty())
            out.push_back(std::move(camera));
    }
}

}  // namespace

std::string CameraMode::Caps() const {
    // YUY2 at 640 x 480 and 30/1 gives
    // video/x-raw,format=YUY2,width=640,height=480,framerate=30/1; MJPEG gives image/jpeg with no
    // format field.
    std::string caps = IsMjpeg() ? "image/jpeg" : "video/x-raw,format=" + format;
    caps += ",width=" + std::to_string(width) + ",height=" + std::to_string(height);
    if (fpsNum > 0)
        caps += ",framerate=" + std::to_string(fpsNum) + "/" + std::to_string(fpsDen);
    return caps;
}

std::string CameraMode::Describe() const {
    // %g prints 30 as 30 and 7.5 as 7.5; with no rate the text ends after the format.
    char fps[32] = "";
    if (fpsNum > 0)
        std::snprintf(fps, sizeof fps, " %g fps", Fps());
    return std::to_string(width) + " x " + std::to_string(height) + " " + format + fps;
}

std::vector<CameraMode> ParseModes(const std::string& caps) {
    // Caps cannot be parsed before GStreamer is initialised; a failed init gives no modes.
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return {};
    // Text that does not parse gives null caps, which ModesOf turns into an empty list.
    g_autoptr(GstCaps) parsed = gst_caps_from_string(caps.c_str());
    return ModesOf(parsed);
}

std::vector<Camera> TestCameras() {
    return {
        {"Test pattern", "videotestsrc", "videotestsrc is-live=true pattern=colors",
         ParseModes("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1;"
                    "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1")},
        {"Test MJPEG camera", "videotestsrc+jpegenc",
         "videotestsrc is-live=true pattern=colors ! jpegenc",
         ParseModes("image/jpeg,width=640,height=480,framerate={15/1,30/1};"
                    "image/jpeg,width=1280,height=720,framerate=[1/1,30/1]")},
    };
}

std::vector<Camera> ListCameras() {
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return {};
    std::vector<Camera> cameras;
    // Only the exact value "1" enables the test cameras.
    if (const char* test = std::getenv("PELORIN_TEST_CAMERA"); test && !std::strcmp(test, "1"))
        cameras = TestCameras();
    // Real devices follow whatever is already in the list.
    AppendDevices(cameras);
    return cameras;
}

// Each size and format appears once, and modes of one size are ordered by rate, so the first match
// is the fastest; the format is compared ignoring case, so "mjpeg" matches MJPEG.
std::optional<CameraMode> FindMode(const Camera& camera, int width, int height,
                                   const std::string& format) {
    // Modes are sorted fastest first within a size.
    for (const CameraMode& mode : camera.modes)
        if (mode.width == width && mode.height == height &&
            (format.empty() || !strcasecmp(format.c_str(), mode.format.c_str())))
            return mode;
    return std::nullopt;
}

}  // namespace pelorin
