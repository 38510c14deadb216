/*
 * Runs the command-line camera commands against the test cameras: RunCameras prints every camera
 * as a JSON array on standard output, and RunGrab saves one frame and returns a status. The
 * fixture sets PELORIN_TEST_CAMERA before each test so the two test cameras are listed, and
 * removes it afterwards. Failing grabs are judged by their status, by the first message a
 * RecordingMessageSink catches, and by no file being left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ImageFile.h"
#include "StdImage.h"
#include "UserMessages.h"

using namespace pelorin;
namespace fs = std::filesystem;

namespace {
// The commands list the machine's own cameras: none on a build machine,
// after the test cameras that PELORIN_TEST_CAMERA adds.
class CaptureCommandsTest : public ::testing::Test {
  protected:
    // The final 1 overwrites any value already set, so the test cameras are present whatever the
    // environment held.
    void SetUp() override { setenv("PELORIN_TEST_CAMERA", "1", 1); }
    void TearDown() override { unsetenv("PELORIN_TEST_CAMERA"); }
    static std::string Path(const std::string& name) { return ::testing::TempDir() + name; }
};
}  // namespace

TEST_F(CaptureCommandsTest, CamerasListsEachCameraWithItsSizesAndFormats) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(cli::RunCameras({}), 0);
    const auto list = nlohmann::json::parse(testing::internal::GetCapturedStdout());
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "Test pattern");
    EXPECT_EQ(list[0]["modes"][0],
              nlohmann::json({{"width", 640}, {"height", 480}, {"format", "YUY2"}, {"fps", 30.0}}));
    EXPECT_EQ(list[0]["modes"].size(), 2u);
    EXPECT_EQ(list[1]["name"], "Test MJPEG camera");
    EXPECT_EQ(list[1]["index"], 1);
    EXPECT_EQ(list[1]["modes"][0]["format"], "MJPEG");
    EXPECT_EQ(list[1]["modes"][0]["width"], 1280);
}

TEST_F(CaptureCommandsTest, GrabOpensTheCameraAndSizeAsked) {
    struct Case {
        std::vector<std::string> options;
        uint32_t width, height;
    };
    // A size is matched with either letter case of the x, as the 320X240 case shows.
    const Case cases[] = {{{}, 640, 480},  // the first camera at its largest size
                          {{"--camera", "1"}, 1280, 720},
                          {{"--camera", "1", "--size", "640x480"}, 640, 480},
                          {{"--size", "320X240"}, 320, 240}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", Path("grab.bmp")});
        // The first argument names the failing case; for the case with no options that is -o.
        ASSERT_EQ(cli::RunGrab(args), 0) << args[0];
        CImage image;
        ASSERT_TRUE(LoadImageFile(Path("grab.bmp"), image));
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
}

TEST_F(CaptureCommandsTest, GrabRefusesWhatCannotBeDoneAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // the start of it
    };
    // Status 1 comes with a message; arguments that cannot be used, an unreadable size or no -o
    // path, give status 2, and for those only the status is checked.
    const Case cases[] = {
        {{"--size", "800x600", "-o", Path("a.bmp")}, 1, "Test pattern offers no 800x600 size"},
        {{"--camera", "5", "-o", Path("a.bmp")}, 1, "No camera 5"},
        {{"-o", Path("a.png")}, 1, "Frames are saved as .bmp or .avi"},
        {{"-o", Path("missing/a.bmp")}, 1, "Unable to create file"},
        {{"-o", Path("missing/a.avi")}, 1, "Unable to create file"},
        {{"--size", "big", "-o", Path("a.bmp")}, 2, nullptr},
        {{"--camera", "1"}, 2, nullptr}};
    for (const Case& c : cases) {
        RecordingMessageSink messages;
        testing::internal::CaptureStderr();
        EXPECT_EQ(cli::RunGrab(c.args), c.status) << c.args[1];
        // Captured standard error is read and dropped so each capture is closed before the next
        // one starts.
        testing::internal::GetCapturedStderr();
        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u) << c.args[1];
            // rfind from position 0 returns 0 only when the message starts with the expected text.
            EXPECT_EQ(messages.messages[0].rfind(c.message, 0), 0u) << messages.messages[0];
        }
    }
    // Checked after every case has run, so none of the failed runs created these files.
    EXPECT_FALSE(fs::exists(Path("a.bmp")));
    EXPECT_FALSE(fs::exists(Path("a.png")));
}

TEST_F(CaptureCommandsTest, WithoutACameraNothingIsListedAndGrabSaysSo) {
    unsetenv("PELORIN_TEST_CAMERA");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cli::RunCameras({}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // An empty JSON array means no real camera; anything else would make the rest meaningless, so
    // the test is skipped.
    if (out != "[]\n")
        GTEST_SKIP() << "a camera is attached: " << out;
    RecordingMessageSink messages;
    EXPECT_EQ(cli::RunGrab({"-o", Path("none.bmp")}), 1);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"No camera found"});
    EXPECT_FALSE(fs::exists(Path("none.bmp")));
}
