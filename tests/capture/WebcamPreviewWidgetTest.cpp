#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "CaptureTestSupport.h"
#include "WebcamPanel.h"
#include "WebcamPreviewWidget.h"

using namespace pelorin;

namespace {
// The application lives for the test program and is destroyed before exit:
// a function-local static QApplication would outlive Qt's own globals.
class QtEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    char m_name[17] = "capture_qt_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
// gtest owns registered environments.
[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until pred holds or 3 seconds pass.
template <typename Pred>
bool ProcessUntil(Pred pred) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pred())
            return true;
    }
    return pred();
}

class WebcamPreviewWidgetTest : public testing_support::CaptureTest {};
}  // namespace

TEST_F(WebcamPreviewWidgetTest, ShowsTheLivePictureInTheOwnerUntilHidden) {
    QWidget owner;
    owner.resize(470, 380);
    owner.show();
    WebcamPreviewWidget preview(&owner);
    EXPECT_FALSE(preview.isVisible());
    {
        WebcamPanel panel(&preview);
        ASSERT_EQ(panel.Start(), 1);
        EXPECT_EQ(preview.parentWidget(), &owner);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.geometry(), QRect(75, 70, 320, 240));

        ASSERT_TRUE(ProcessUntil([&] { return !preview.LatestFrame().isNull(); }));
        // The colour bars as drawn: white at the top left, dark blue at the bottom left.
        const QImage shown = preview.grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(255, 255, 255));
        EXPECT_EQ(QColor(shown.pixel(10, 230)), QColor(0, 0, 128));

        EXPECT_EQ(panel.Hide(), 1);
        EXPECT_FALSE(preview.isVisible());
        EXPECT_EQ(panel.Show(), 1);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.geometry(), QRect(75, 70, 320, 240));
    }
    // The panel is gone (its capture stopped): late frames must not arrive.
    QApplication::processEvents();
}
