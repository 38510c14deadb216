#pragma once
// What the capture tests share: cameras made of GStreamer's own sources, and
// GStreamer pipelines of their own that show what a source delivers and what
// a recorded file plays back, independently of the capture.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cameras.h"
#include "StdImage.h"

namespace pelorin::testing_support {

inline const Camera& RawTestCamera() {
    static const Camera camera = TestCameras()[0];
    return camera;
}
inline const Camera& MjpegTestCamera() {
    static const Camera camera = TestCameras()[1];
    return camera;
}

// A camera whose source is the given GStreamer description, announcing caps.
inline Camera MadeCamera(const std::string& source, const std::string& caps) {
    return {"Made camera", "made", source, ParseModes(caps)};
}

// Runs a pipeline that ends in "appsink name=sink" to its end; the frames it
// played (BGR) and the last of them.
struct Played {
    int frames = 0;
    CStdImage last;
};
inline Played Play(const std::string& description) {
    Played played;
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline)
        return played;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        ++played.frames;
        GstVideoInfo info;
        GstVideoFrame frame;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            played.last.Alloc(uint32_t(info.width), uint32_t(info.height), 24);
            for (int y = 0; y < info.height; ++y)
                std::memcpy(played.last.Row(uint32_t(y)),
                            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)) +
                                y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                            size_t(info.width) * 3);
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return played;
}

inline const char* kToBgrSink = " ! videoconvert ! video/x-raw,format=BGR ! appsink name=sink";

// A recorded AVI file as a player decodes it.
inline Played PlayAvi(const std::string& path) {
    return Play("filesrc location=\"" + path + "\" ! avidemux ! jpegdec" + kToBgrSink);
}

// The first frame of a source in that mode, decoded apart from the capture.
inline CStdImage SourceFrame(const std::string& oneFrameSource, const CameraMode& mode) {
    return Play(oneFrameSource + " ! " + mode.Caps() + (mode.IsMjpeg() ? " ! jpegdec" : "") +
                kToBgrSink)
        .last;
}

}  // namespace pelorin::testing_support
