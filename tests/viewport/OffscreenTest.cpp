// The offscreen target and the frame read-back.
#include <gtest/gtest.h>

#include "FrameReadback.h"
#include "GlHeaders.h"
#include "GlTestSupport.h"

namespace pelorin {
namespace {

using test::kTestHeight;
using test::kTestWidth;

TEST(Offscreen, SoftwareCompatibilityContext) {
    ASSERT_NE(test::SharedTarget(), nullptr);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
}

TEST(Offscreen, ReadFrameGivesTopRowFirstBgrPixels) {
    ASSERT_NE(test::SharedTarget(), nullptr);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red block in the lower-left corner of the GL window (rows 0..9 from
    // the bottom, columns 0..19): the bottom rows of the picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 20, 10);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    CImage frame;
    ASSERT_TRUE(ReadFrame(kTestWidth, kTestHeight, frame));
    EXPECT_EQ(frame.GetWidth(), static_cast<uint32_t>(kTestWidth));
    EXPECT_EQ(frame.GetHeight(), static_cast<uint32_t>(kTestHeight));
    EXPECT_EQ(frame.GetBits(), 24);
    EXPECT_EQ(frame.GetPixelFast(0, kTestHeight - 1), 0xFF0000u);
    EXPECT_EQ(frame.GetPixelFast(19, kTestHeight - 10), 0xFF0000u);
    EXPECT_EQ(frame.GetPixelFast(20, kTestHeight - 1), 0x0000FFu);
    EXPECT_EQ(frame.GetPixelFast(0, kTestHeight - 11), 0x0000FFu);
    EXPECT_EQ(frame.GetPixelFast(0, 0), 0x0000FFu);
}

TEST(Offscreen, ReadFrameRefusesEmptySizes) {
    ASSERT_NE(test::SharedTarget(), nullptr);
    CImage frame(4, 4, 24);
    EXPECT_FALSE(ReadFrame(0, 10, frame));
    EXPECT_TRUE(frame.IsEmpty());
}

TEST(Offscreen, TargetOfImpossibleSizeFailsWithMessage) {
    OffscreenTarget target(0, 100);
    EXPECT_EQ(target.MakeCurrent(), "Unable to get DC");
    // The shared target is still usable afterwards.
    ASSERT_NE(test::SharedTarget(), nullptr);
}

}  // namespace
}  // namespace pelorin
