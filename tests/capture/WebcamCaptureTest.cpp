#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "CaptureTestSupport.h"
#include "ImageFile.h"
#include "WebcamCapture.h"

using namespace pelorin;
using namespace pelorin::testing_support;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

// Whether a recording left its working file beside the path (the file is
// written under a hidden temporary name and moved into place at the end).
bool WorkingFileLeftBeside(const std::string& path) {
    const std::string name = fs::path(path).filename();
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (const std::string other = entry.path().filename();
            other != name && other.find(name) != std::string::npos)
            return true;
    return false;
}

// What the stop handler heard, from the camera's thread.
struct HeardStops {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> reasons;

    std::function<void(const std::string&)> Handler() {
        return [this](const std::string& reason) {
            std::lock_guard lock(mutex);
            reasons.push_back(reason);
            changed.notify_all();
        };
    }
    bool Heard() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return !reasons.empty(); });
    }
};

// Rows that differ between two 24-bit pictures of one size.
int DifferingRows(const CStdImage& a, const CStdImage& b) {
    int rows = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        rows += std::memcmp(a.Row(y), b.Row(y), size_t(a.GetWidth()) * 3) != 0;
    return rows;
}

// 15 frames at 30 per second, then the end of the stream: a camera pulled out.
Camera VanishingCamera() {
    return MadeCamera("videotestsrc is-live=true pattern=colors num-buffers=15",
                      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1");
}

}  // namespace

TEST(CameraModes, UsbCameraCapsGiveEverySizeAndFormatLargestFirst) {
    // What a common USB camera announces: small sizes raw, large ones also as
    // MJPEG, H.264 besides; and a virtual device with a size range.
    const Camera camera{
        "USB camera", "/dev/video0", "v4l2src",
        ParseModes("video/x-raw, format=(string)YUY2, width=(int)640, height=(int)480, "
                   "pixel-aspect-ratio=(fraction)1/1, framerate=(fraction){ 30/1, 15/1 }; "
                   "video/x-raw, format=(string)YUY2, width=(int)1920, height=(int)1080, "
                   "framerate=(fraction)5/1; "
                   "image/jpeg, width=(int)1920, height=(int)1080, "
                   "framerate=(fraction){ 30/1, 15/1 }; "
                   "image/jpeg, width=(int)640, height=(int)480, framerate=(fraction){ 30/1 }; "
                   "video/x-h264, width=(int)1920, height=(int)1080, framerate=(fraction)30/1; "
                   "video/x-raw, format=(string)NV12, width=(int)[ 16, 4096 ], "
                   "height=(int)[ 16, 2160 ], framerate=(fraction)[ 0/1, 60/1 ]")};
    std::vector<std::string> described;
    for (const CameraMode& mode : camera.modes)
        described.push_back(mode.Describe());
    EXPECT_EQ(described,
              (std::vector<std::string>{"1920 x 1080 MJPEG 30 fps", "1920 x 1080 YUY2 5 fps",
                                        "640 x 480 YUY2 30 fps", "640 x 480 MJPEG 30 fps"}));
    // A size announced once per rate, as PipeWire lists a camera, is one mode.
    const std::vector<CameraMode> perRate = ParseModes(
        "video/x-raw,format=YUY2,width=640,height=480,framerate=15/1;"
        "image/jpeg,width=640,height=480,framerate=20/1;"
        "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");
    ASSERT_EQ(perRate.size(), 2u);
    EXPECT_EQ(perRate[0].Describe(), "640 x 480 YUY2 30 fps");
    EXPECT_EQ(perRate[1].Describe(), "640 x 480 MJPEG 20 fps");
    EXPECT_EQ(camera.modes[0].Caps(), "image/jpeg,width=1920,height=1080,framerate=30/1");
    EXPECT_EQ(camera.modes[1].Caps(),
              "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1");

    struct Case {
        int width, height;
        const char* format;
        const char* found;  // nullptr: none
    };
    const Case cases[] = {{1920, 1080, "", "1920 x 1080 MJPEG 30 fps"},
                          {640, 480, "", "640 x 480 YUY2 30 fps"},
                          {640, 480, "mjpeg", "640 x 480 MJPEG 30 fps"},
                          {800, 600, "", nullptr},
                          {640, 480, "NV12", nullptr}};
    for (const Case& c : cases) {
        const std::optional<CameraMode> mode = FindMode(camera, c.width, c.height, c.format);
        EXPECT_EQ(mode ? mode->Describe() : "none", c.found ? c.found : "none")
            << c.width << "x" << c.height << " " << c.format;
    }
}

TEST(WebcamCapture, FramesArriveAtTheSizeChosenRawOrMjpeg) {
    std::atomic<int> handed{0}, wrong{0};
    std::atomic<int> expectedWidth{0}, expectedHeight{0};
    WebcamCapture capture([&](const CStdImage& f) {  // one capture, started again for every mode
        ++handed;
        if (f.GetWidth() != uint32_t(expectedWidth) || f.GetHeight() != uint32_t(expectedHeight) ||
            f.GetBits() != 24)
            ++wrong;
    });
    for (const Camera* camera : {&RawTestCamera(), &MjpegTestCamera()}) {
        ASSERT_EQ(camera->modes.size(), 2u);
        for (const CameraMode& mode : camera->modes) {
            SCOPED_TRACE(camera->name + ", " + mode.Describe());
            capture.Stop();  // no frame of the mode before comes in now
            expectedWidth = mode.width;
            expectedHeight = mode.height;
            handed = wrong = 0;
            ASSERT_TRUE(capture.Start(*camera, mode)) << capture.Error();
            CStdImage picture;
            ASSERT_TRUE(capture.GrabFrame(picture));
            EXPECT_EQ(picture.GetWidth(), uint32_t(mode.width));
            EXPECT_EQ(picture.GetHeight(), uint32_t(mode.height));
            EXPECT_EQ(picture.GetBits(), 24);
            EXPECT_GT(handed.load(), 0);
            EXPECT_EQ(wrong.load(), 0);
        }
    }
    // The largest size comes first: it is what a camera opens in by default.
    EXPECT_EQ(RawTestCamera().modes[0].width, 640);
    EXPECT_EQ(MjpegTestCamera().modes[0].width, 1280);
}

TEST(WebcamCapture, SavedFrameEqualsTheDecodedSourceFrame) {
    struct Case {
        const Camera* camera;
        int width, height;
        const char* oneFrameSource;
        uintmax_t fileSize;  // an uncompressed BMP: 54 header bytes, rows padded to 4 bytes
    };
    // Rows of 322 pixels are padded to 4 bytes in memory and in the file.
    const Camera oddWidth = MadeCamera("videotestsrc is-live=true pattern=colors",
                                       "video/x-raw,format=YUY2,width=322,height=240");
    const Case cases[] = {
        {&RawTestCamera(), 320, 240, "videotestsrc pattern=colors num-buffers=1", 230454},
        {&MjpegTestCamera(), 1280, 720, "videotestsrc pattern=colors num-buffers=1 ! jpegenc",
         2764854},
        {&oddWidth, 322, 240, "videotestsrc pattern=colors num-buffers=1", 232374}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera->name);
        const std::optional<CameraMode> mode = FindMode(*c.camera, c.width, c.height);
        ASSERT_TRUE(mode);
        WebcamCapture capture;
        ASSERT_TRUE(capture.Start(*c.camera, *mode)) << capture.Error();
        const std::string path = TempPath(c.camera->name + ".BMP");  // any case of the extension
        ASSERT_TRUE(capture.SaveFrame(path)) << capture.Error();
        CImage saved;
        ASSERT_TRUE(LoadImageFile(path, saved));
        const CStdImage source = SourceFrame(c.oneFrameSource, *mode);
        ASSERT_EQ(saved.GetWidth(), uint32_t(c.width));
        ASSERT_EQ(saved.GetHeight(), uint32_t(c.height));
        ASSERT_EQ(source.GetWidth(), uint32_t(c.width));
        EXPECT_EQ(DifferingRows(saved, source), 0);
        // The spectrum changes down the picture, so the comparison sees a
        // frame stored upside down.
        EXPECT_NE(std::memcmp(saved.Row(0), saved.Row(saved.GetHeight() - 1), c.width * 3u), 0);
        EXPECT_EQ(fs::file_size(path), c.fileSize);

        EXPECT_FALSE(capture.SaveFrame(TempPath("frame.jpg")));
        EXPECT_FALSE(capture.Error().empty());
        EXPECT_FALSE(fs::exists(TempPath("frame.jpg")));
    }
}

TEST(WebcamCapture, GrabGivesUpAfterTwoSecondsWhenTheCameraStalls) {
    // A first frame at once, the next ten seconds later.
    const Camera stalling = MadeCamera(
        "videotestsrc is-live=true", "video/x-raw,format=YUY2,width=160,height=120,framerate=1/10");
    WebcamCapture capture;
    ASSERT_TRUE(capture.Start(stalling, stalling.modes[0])) << capture.Error();
    CStdImage picture;
    const auto start = Clock::now();
    EXPECT_FALSE(capture.GrabFrame(picture));
    EXPECT_GE(Clock::now() - start, 1900ms) << "the camera gets its two seconds";
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_FALSE(capture.SaveFrame(TempPath("stalled.bmp")));
    EXPECT_FALSE(fs::exists(TempPath("stalled.bmp")));
}

TEST(WebcamCapture, RecordingPlaysBackWithTheRightFrameCount) {
    // A camera faster than the recording, and one that stalls after its
    // first frame: the file keeps time either way, repeating what it has.
    const Camera stalling = MadeCamera(
        "videotestsrc is-live=true", "video/x-raw,format=YUY2,width=160,height=120,framerate=1/10");
    for (const Camera* camera : {&RawTestCamera(), &stalling}) {
        SCOPED_TRACE(camera->name);
        const CameraMode& mode = camera->modes.back();  // the smallest
        WebcamCapture capture;
        ASSERT_TRUE(capture.Start(*camera, mode)) << capture.Error();
        const std::string path = TempPath("clip.avi");
        EXPECT_TRUE(capture.RecordSequence(path, 10.0, 1)) << capture.Error();
        const Played played = PlayAvi(path);
        EXPECT_EQ(played.frames, 10);
        EXPECT_EQ(played.last.GetWidth(), uint32_t(mode.width));
        EXPECT_EQ(played.last.GetHeight(), uint32_t(mode.height));
        EXPECT_FALSE(WorkingFileLeftBeside(path));
    }
    // The camera goes on afterwards.
    WebcamCapture capture;
    ASSERT_TRUE(capture.Start(RawTestCamera(), RawTestCamera().modes[0]));
    ASSERT_TRUE(capture.RecordSequence(TempPath("first.avi"), 10.0, 1));
    CStdImage picture;
    EXPECT_TRUE(capture.GrabFrame(picture));
}

TEST(WebcamCapture, CameraThatStopsMidRecordingLeavesAPlayableFileAndAMessage) {
    const Camera vanishing = VanishingCamera();
    HeardStops stops;
    WebcamCapture capture({}, stops.Handler());
    ASSERT_TRUE(capture.Start(vanishing, vanishing.modes[0])) << capture.Error();
    const std::string path = TempPath("cut.avi");
    EXPECT_FALSE(capture.RecordSequence(path, 10.0, 3));
    const int played = PlayAvi(path).frames;
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 30);
    EXPECT_EQ(
        capture.Error().rfind("The camera stopped after " + std::to_string(played) +
                                  " of 30 frames: its stream ended; the part recorded is kept",
                              0),
        0u)
        << capture.Error();
    EXPECT_FALSE(WorkingFileLeftBeside(path));
    ASSERT_TRUE(stops.Heard());
    EXPECT_EQ(stops.reasons.size(), 1u);

    // Later saves fail at once, saying why, and leave nothing behind.
    const auto start = Clock::now();
    EXPECT_FALSE(capture.SaveFrame(TempPath("after.bmp")));
    EXPECT_LT(Clock::now() - start, 1900ms) << "no wait for a camera that is gone";
    EXPECT_EQ(capture.Error(), "The camera stopped: its stream ended");
    EXPECT_FALSE(fs::exists(TempPath("after.bmp")));
    EXPECT_FALSE(capture.SaveFrame(TempPath("after.avi")));
    EXPECT_FALSE(fs::exists(TempPath("after.avi")));
}

TEST(WebcamCapture, CameraThatCannotBeOpenedSaysWhyAndLeavesNothingRunning) {
    const char* raw = "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1";
    for (const Camera& camera : {MadeCamera("v4l2src device=/dev/video-pelorin-missing", raw),
                                 MadeCamera("pelorinnosuchsource", raw),
                                 MadeCamera("videotestsrc is-live=true num-buffers=0", raw)}) {
        SCOPED_TRACE(camera.source);
        HeardStops stops;
        WebcamCapture capture({}, stops.Handler());
        EXPECT_FALSE(capture.Start(camera, camera.modes[0]));
        EXPECT_FALSE(capture.Running());
        EXPECT_EQ(capture.Error().rfind("Made camera: ", 0), 0u) << capture.Error();
        EXPECT_TRUE(stops.reasons.empty()) << "a failed start is no stop";
        EXPECT_FALSE(capture.SaveFrame(TempPath("none.bmp")));
        EXPECT_FALSE(fs::exists(TempPath("none.bmp")));
        capture.Stop();
        // The same capture opens a working camera afterwards.
        ASSERT_TRUE(capture.Start(RawTestCamera(), RawTestCamera().modes[0]));
        CStdImage picture;
        EXPECT_TRUE(capture.GrabFrame(picture));
    }
}
