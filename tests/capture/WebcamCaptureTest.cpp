#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "CaptureTestSupport.h"
#include "DriverTable.h"
#include "ImageFile.h"
#include "PreviewHost.h"
#include "StdImage.h"
#include "WebcamCapture.h"
#include "WebcamPanel.h"

using namespace pelorin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

class RecordingHost : public PreviewHost {
  public:
    void AttachPreview(int x, int y, int w, int h) override {
        std::lock_guard lock(mutex);
        attached = true;
        geometry = {x, y, w, h};
    }
    void DetachPreview() override {
        std::lock_guard lock(mutex);
        attached = false;
        geometry = {0, 0, 0, 0};
    }
    void PreviewFrame(const VideoFrame& f) override {
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
        ++frames;
    }
    bool Attached() {
        std::lock_guard lock(mutex);
        return attached;
    }
    std::array<int, 4> Geometry() {
        std::lock_guard lock(mutex);
        return geometry;
    }
    // Waits until more preview frames than `after` arrived.
    bool FramesArriveAfter(int after, std::chrono::milliseconds within = 3s) {
        const auto end = Clock::now() + within;
        while (Clock::now() < end) {
            if (frames.load() > after)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::atomic<int> frames{0};

  private:
    std::mutex mutex;
    bool attached = false;
    std::array<int, 4> geometry{};
};

// A test pattern that delivers a frame every 10 seconds: a camera that stalls.
VideoSourceInfo StallingSource() {
    VideoSourceInfo s = TestPatternSource();
    s.name = "Stalling pattern";
    s.framerateNum = 1;
    s.framerateDen = 10;
    return s;
}

class WebcamCaptureTest : public testing_support::CaptureTest {};

}  // namespace

TEST_F(WebcamCaptureTest, SaveFrameNeedsAStartedPanel) {
    WebcamPanel panel(nullptr);
    EXPECT_EQ(panel.SaveFrame(Path("a.bmp")), 0);
    EXPECT_FALSE(fs::exists(Path("a.bmp")));
}

TEST_F(WebcamCaptureTest, SavesBmpForAnyCaseOfTheExtensionAndNothingElse) {
    WebcamPanel panel(nullptr);
    panel.Start();
    ASSERT_NE(panel.Started(), 0);

    ASSERT_EQ(panel.SaveFrame(Path("webcam0.BMP")), 1);
    const std::vector<uint8_t> bmp = ReadAll(Path("webcam0.BMP"));
    ASSERT_EQ(bmp.size(), 230454u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(&bmp[2]), 230454u);
    EXPECT_EQ(Le32(&bmp[10]), 54u);
    EXPECT_EQ(Le32(&bmp[14]), 40u);   // header size
    EXPECT_EQ(Le32(&bmp[18]), 320u);  // width
    EXPECT_EQ(Le32(&bmp[22]), 240u);  // height: positive, rows bottom-up
    EXPECT_EQ(bmp[28], 24);           // bits per pixel
    EXPECT_EQ(Le32(&bmp[30]), 0u);    // uncompressed

    for (const char* refused : {"webcam1.jpg", "webcam1", "webcam1.bmp.png"}) {
        EXPECT_EQ(panel.SaveFrame(Path(refused)), 0) << refused;
        EXPECT_FALSE(fs::exists(Path(refused))) << refused;
    }
    // The windows show the live picture again after a saved frame.
    EXPECT_EQ(panel.Show(), 1);
    EXPECT_EQ(panel.SaveFrame(Path("webcam1.bmp")), 1);
}

TEST_F(WebcamCaptureTest, SavedFrameLoadsBackUprightWithThePatternsColours) {
    WebcamPanel panel(nullptr);
    panel.Start();
    ASSERT_EQ(panel.SaveFrame(Path("bars.bmp")), 1);
    CImage image;
    ASSERT_TRUE(LoadImageFile(Path("bars.bmp"), image));
    ASSERT_EQ(image.GetWidth(), 320u);
    ASSERT_EQ(image.GetHeight(), 240u);
    ASSERT_EQ(image.GetBits(), 24);
    // Colour bars across the top (white, yellow, cyan ... blue), a dark blue
    // block at the bottom left: a frame stored upside down swaps them.
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {{10, 10, 0xFFFFFF},  {60, 10, 0xFFFF00},  {110, 10, 0x00FFFF},
                            {300, 10, 0x0000FF}, {10, 230, 0x000080}, {80, 230, 0xFFFFFF}};
    for (const Probe& p : probes)
        EXPECT_EQ(image.GetPixelFast(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
}

TEST_F(WebcamCaptureTest, GrabFailsAfterTwoSecondsWhenTheSourceStalls) {
    SetVideoSourcesForTesting(std::vector<VideoSourceInfo>{StallingSource()});
    WebcamCapture capture;
    ASSERT_EQ(capture.Start(0), 1);
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t size = 0;
    // The first frame comes at once; whichever grab gets it, the next one waits.
    capture.GrabFrame(buffer, 0, &size);
    const auto start = Clock::now();
    EXPECT_EQ(capture.GrabFrame(buffer, size, &size), 0);
    const auto waited = Clock::now() - start;
    EXPECT_EQ(size, 0u);
    EXPECT_GE(waited, 1500ms);
    EXPECT_LE(waited, 6000ms);

    // Through the panel: no file.
    driver_table::ResetForTesting();
    WebcamPanel panel(nullptr);
    panel.Start();
    panel.SaveFrame(Path("first.bmp"));
    EXPECT_EQ(panel.SaveFrame(Path("stalled.bmp")), 0);
    EXPECT_FALSE(fs::exists(Path("stalled.bmp")));
}

TEST_F(WebcamCaptureTest, SecondStartRestartsWithoutListingDriversAgain) {
    WebcamCapture capture;
    ASSERT_EQ(capture.Start(0), 1);
    EXPECT_EQ(driver_table::ListingCount(), 1);
    EXPECT_EQ(driver_table::Count(), 1);
    ASSERT_EQ(capture.Start(0), 1);
    EXPECT_EQ(driver_table::ListingCount(), 1);
    EXPECT_EQ(capture.CurrentDriver(), 0);
    std::unique_ptr<uint8_t[]> frame;
    uint32_t size = 0;
    EXPECT_EQ(capture.GrabFrame(frame, 0, &size), 1) << "the restarted worker delivers frames";
    EXPECT_EQ(size, 40u + 230400u);
}

TEST_F(WebcamCaptureTest, TwoPanelsShareOneDriverTable) {
    WebcamPanel first(nullptr), second(nullptr);
    first.Start();
    second.Start();
    EXPECT_NE(first.Started(), 0);
    EXPECT_NE(second.Started(), 0);
    EXPECT_EQ(driver_table::ListingCount(), 1);
    EXPECT_EQ(first.SaveFrame(Path("one.bmp")), 1);
    EXPECT_EQ(second.SaveFrame(Path("two.bmp")), 1);
}

TEST_F(WebcamCaptureTest, ConnectDriverChecksTheTableIndex) {
    WebcamCapture capture;
    EXPECT_EQ(capture.ConnectDriver(0), 0) << "empty table";
    ASSERT_EQ(capture.Start(0), 1);
    EXPECT_EQ(capture.ConnectDriver(0), 1) << "already connected";
    EXPECT_EQ(capture.ConnectDriver(1), 0);
    EXPECT_EQ(capture.ConnectDriver(-1), 0);
    EXPECT_EQ(capture.ConnectDriver(65536), 1) << "taken as a 16-bit index: 0";
    EXPECT_EQ(capture.Start(3), 0) << "no such driver";
    EXPECT_FALSE(capture.Running());
}

TEST_F(WebcamCaptureTest, StopIsHarmlessWhenNothingRuns) {
    WebcamCapture idle;
    idle.Stop();
    WebcamCapture capture;
    ASSERT_EQ(capture.Start(0), 1);
    capture.Stop();
    capture.Stop();
    EXPECT_FALSE(capture.Running());
    EXPECT_EQ(capture.CurrentDriver(), -1);
    EXPECT_EQ(capture.VideoFormat().width, 0);
    std::unique_ptr<uint8_t[]> frame;
    uint32_t size = 7;
    EXPECT_EQ(capture.GrabFrame(frame, 0, &size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(WebcamCaptureTest, GrabIntoACallersSmallBufferStaysInside) {
    WebcamCapture capture;
    ASSERT_EQ(capture.Start(0), 1);
    for (uint32_t capacity : {0u, 20u, 40u, 1000u}) {
        auto buffer = std::make_unique<uint8_t[]>(capacity + 1);
        buffer[capacity] = 0xA5;
        uint32_t size = 0;
        capture.GrabFrame(buffer, capacity, &size);
        EXPECT_EQ(buffer[capacity], 0xA5) << capacity;
    }
}

TEST_F(WebcamCaptureTest, PreviewGoesToTheOwnerUntilHiddenOrGrabbed) {
    RecordingHost host;
    WebcamPanel panel(&host);
    EXPECT_EQ(panel.Start(), 1);
    EXPECT_TRUE(host.Attached());
    EXPECT_EQ(host.Geometry(), (std::array<int, 4>{75, 70, 320, 240}));
    ASSERT_TRUE(host.FramesArriveAfter(0));

    EXPECT_EQ(panel.Hide(), 1);
    EXPECT_FALSE(host.Attached());
    EXPECT_EQ(host.Geometry(), (std::array<int, 4>{0, 0, 0, 0}));
    const int afterHide = host.frames.load();
    EXPECT_FALSE(host.FramesArriveAfter(afterHide, 300ms));

    EXPECT_EQ(panel.Show(), 1);
    ASSERT_TRUE(host.FramesArriveAfter(host.frames.load()));
    // A grab takes the picture over; the windows show it again afterwards.
    ASSERT_EQ(panel.SaveFrame(Path("grab.bmp")), 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(host.FramesArriveAfter(host.frames.load(), 300ms));
    panel.Show();
    EXPECT_TRUE(host.FramesArriveAfter(host.frames.load()));
}

TEST_F(WebcamCaptureTest, FailedStartStillLeavesAQuietPanel) {
    // The V4L2 road with a device node that is not there: nothing to list.
    VideoSourceInfo missing;
    missing.kind = VideoSourceInfo::Kind::V4l2Device;
    missing.name = "Unplugged camera";
    missing.device = "/dev/video-pelorin-missing";
    SetVideoSourcesForTesting(std::vector<VideoSourceInfo>{missing});
    RecordingHost host;
    WebcamPanel panel(&host);
    EXPECT_EQ(panel.Start(), 0);
    EXPECT_EQ(panel.Started(), 0);
    EXPECT_FALSE(host.Attached());
    EXPECT_EQ(driver_table::Count(), 0);
    EXPECT_EQ(panel.SaveFrame(Path("none.bmp")), 0);
    EXPECT_FALSE(fs::exists(Path("none.bmp")));
    EXPECT_EQ(panel.Show(), 1);
    EXPECT_EQ(panel.Hide(), 1);
}

TEST_F(WebcamCaptureTest, CameraThatDisappearsEndsThePreviewAndLaterSavesFail) {
    VideoSourceInfo vanishing = TestPatternSource();
    vanishing.numBuffers = 15;  // half a second of frames, then gone
    SetVideoSourcesForTesting(std::vector<VideoSourceInfo>{vanishing});
    RecordingHost host;
    WebcamPanel panel(&host);
    ASSERT_EQ(panel.Start(), 1);
    ASSERT_NE(panel.Started(), 0);
    std::this_thread::sleep_for(1500ms);
    const int frames = host.frames.load();
    EXPECT_GT(frames, 0);
    const auto start = Clock::now();
    EXPECT_EQ(panel.SaveFrame(Path("gone.bmp")), 0);
    EXPECT_LT(Clock::now() - start, 1500ms)
        << "a lost camera fails at once, without the grab time-out";
    EXPECT_FALSE(fs::exists(Path("gone.bmp")));
    EXPECT_EQ(host.frames.load(), frames);
    EXPECT_EQ(panel.Show(), 1);
}

namespace {
// Frames of an AVI file: the main header's total, and the video chunks in the index.
struct AviCount {
    uint32_t totalFrames = 0;
    uint32_t indexedVideoChunks = 0;
};

AviCount CountAviFrames(const std::vector<uint8_t>& avi) {
    AviCount count;
    if (avi.size() < 12 || std::memcmp(avi.data(), "RIFF", 4) ||
        std::memcmp(avi.data() + 8, "AVI ", 4))
        return count;
    for (size_t i = 12; i + 8 <= avi.size();) {
        const char* id = reinterpret_cast<const char*>(avi.data() + i);
        const uint32_t size = Le32(avi.data() + i + 4);
        if (!std::memcmp(id, "LIST", 4)) {
            i += 12;  // descend into the list
            continue;
        }
        if (!std::memcmp(id, "avih", 4) && i + 8 + 20 <= avi.size())
            count.totalFrames = Le32(avi.data() + i + 8 + 16);
        if (!std::memcmp(id, "idx1", 4)) {
            for (size_t e = i + 8; e + 16 <= i + 8 + size && e + 16 <= avi.size(); e += 16)
                if (!std::memcmp(avi.data() + e + 2, "dc", 2) ||
                    !std::memcmp(avi.data() + e + 2, "db", 2))
                    ++count.indexedVideoChunks;
        }
        if (!std::memcmp(id, "movi", 4)) {
            i += 4;
            continue;
        }
        i += 8 + size + (size & 1);
    }
    return count;
}
}  // namespace

TEST_F(WebcamCaptureTest, AviPathRecordsTenSecondsAtFourFramesPerSecond) {
    WebcamPanel panel(nullptr);
    panel.Start();
    ASSERT_EQ(panel.SaveFrame(Path("clip.AVI")), 1);
    const AviCount count = CountAviFrames(ReadAll(Path("clip.AVI")));
    EXPECT_GE(count.totalFrames, 37u)
        << "one frame every 250 ms, a few may be late on a busy machine";
    EXPECT_LE(count.totalFrames, 40u);
    EXPECT_EQ(count.indexedVideoChunks, count.totalFrames)
        << "the index was written: the file was finished";
    // The capture goes on afterwards.
    EXPECT_EQ(panel.SaveFrame(Path("after.bmp")), 1);
}
