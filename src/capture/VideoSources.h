#pragma once
// The video sources this machine offers, in the order the driver table is
// built from: the test pattern first when PELORIN_TEST_CAMERA=1, then the V4L2
// cameras GStreamer's device monitor finds.
#include <optional>
#include <string>
#include <vector>

namespace pelorin {

struct VideoSourceInfo {
    enum class Kind { V4l2Device, TestPattern };
    Kind kind = Kind::V4l2Device;
    std::string name;    // what the device calls itself
    std::string device;  // "/dev/video0", or "videotestsrc" for the test pattern

    // Test pattern only: 320 x 240 colour bars at this rate; numBuffers >= 0
    // ends the stream after that many frames, as a camera that is unplugged.
    int framerateNum = 30;
    int framerateDen = 1;
    int numBuffers = -1;
};

// The test pattern as listed with PELORIN_TEST_CAMERA=1.
VideoSourceInfo TestPatternSource();

// Lists the sources now (the device monitor probes the hardware).
std::vector<VideoSourceInfo> ListVideoSources();

// Tests replace the machine's sources with their own; nullopt restores them.
void SetVideoSourcesForTesting(std::optional<std::vector<VideoSourceInfo>> sources);

}  // namespace pelorin
