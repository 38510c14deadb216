/*
 * Main for the GL tests: Qt goes offscreen unless QT_QPA_PLATFORM is already set, then every test
 * runs in private folders; SharedTarget builds one target on first use and makes it current on
 * each call.
 */
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "PrivateFolders.h"

namespace pelorin::test {

OffscreenTarget* SharedTarget() {
    static OffscreenTarget target(kTestWidth, kTestHeight);
    const std::string failure = target.MakeCurrent();
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
        return nullptr;
    }
    return &target;
}

}  // namespace pelorin::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return pelorin::test::RunAllTestsInPrivateFolders();
}
