#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CaptureTestSupport.h"
#include "Commands.h"
#include "DriverTable.h"
#include "ImageFile.h"
#include "StdImage.h"

using namespace pelorin;

namespace {
// The commands list the machine's own sources: the device monitor's cameras
// (none on a build machine) after the test pattern that PELORIN_TEST_CAMERA adds.
class CaptureCommandsTest : public testing_support::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        SetVideoSourcesForTesting(std::nullopt);
    }
    void TearDown() override {
        unsetenv("PELORIN_TEST_CAMERA");
        CaptureTest::TearDown();
    }
};
}  // namespace

TEST_F(CaptureCommandsTest, CamerasListsTheTestPatternFirst) {
    setenv("PELORIN_TEST_CAMERA", "1", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cli::RunCameras({}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(R"([{"index":0,"name":"Test pattern","device":"videotestsrc"})", 0), 0u)
        << out;
}

TEST_F(CaptureCommandsTest, GrabWritesAFrameOrFails) {
    setenv("PELORIN_TEST_CAMERA", "1", 1);
    EXPECT_EQ(cli::RunGrab({"-o", Path("f.bmp")}), 0);
    CImage image;
    EXPECT_TRUE(LoadImageFile(Path("f.bmp"), image));
    EXPECT_EQ(cli::RunGrab({"--driver", "5", "-o", Path("g.bmp")}), 1);
    EXPECT_FALSE(std::filesystem::exists(Path("g.bmp")));
    EXPECT_EQ(cli::RunGrab({"-o", Path("h.png")}), 1);
    EXPECT_EQ(cli::RunGrab({}), 2);
}

TEST_F(CaptureCommandsTest, WithoutACameraNothingIsListedAndGrabFails) {
    // Real V4L2 listing; on a machine with a camera plugged in this lists it.
    if (!driver_table::Entries().empty())
        GTEST_SKIP();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cli::RunCameras({}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (out != "[]\n")
        GTEST_SKIP() << "a camera is attached: " << out;
    EXPECT_EQ(cli::RunGrab({"-o", Path("none.bmp")}), 1);
    EXPECT_FALSE(std::filesystem::exists(Path("none.bmp")));
}
