/*
 * Drives the Qt webcam panel against the test cameras in one application shared by every test:
 * starting and showing the scaled live picture, saving full-size frames, choosing a camera and
 * size in the dialog, and losing a camera. A global gtest environment creates the QApplication
 * before the first test and destroys it after the last. Frames and signals arrive through the
 * event loop, so checks wait in ProcessUntil. ChooseInDialog queues a zero-delay timer before the
 * code that opens the modal dialog, so the timer runs inside the dialog's loop and makes the
 * choice there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "CameraChoice.h"
#include "CaptureTestSupport.h"
#include "ImageFile.h"
#include "UserMessages.h"
#include "WebcamPanel.h"

using namespace pelorin;
using namespace pelorin::testing_support;

namespace {
// The application lives for the test program and is destroyed before exit:
// a function-local static QApplication would outlive Qt's own globals.
class QtEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        // The offscreen platform is set only when none is chosen, so the tests run without a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they are members that outlive it.
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    // Sixteen letters and the terminating null fill the 17 bytes.
    char m_name[17] = "capture_qt_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
// gtest owns registered environments.
[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until pred holds or 5 seconds pass.
template <typename Pred>
bool ProcessUntil(Pred pred) {
    QElapsedTimer timer;
    timer.start();
    // Each pass handles events for at most 20 ms; the last check decides the result, so a
    // condition met right at the deadline still counts.
    while (timer.elapsed() < 5000 && !pred())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

class WebcamPanelTest : public testing::Test {
  protected:
    void SetUp() override {
        qputenv("PELORIN_TEST_CAMERA", "1");
        // The panel is centred in this owner: a 320 x 240 picture sits at ((470 - 320) / 2, (380 -
        // 240) / 2) = (75, 70).
        m_owner.resize(470, 380);
        m_owner.show();
    }
    void TearDown() override { qunsetenv("PELORIN_TEST_CAMERA"); }
    static std::string Path(const std::string& name) { return ::testing::TempDir() + name; }
    static QSize SavedSize(WebcamPanel& panel) {
        CImage saved;
        // An empty size on a failed save or load makes the comparison fail without reading an
        // image.
        if (!panel.SaveFrame(Path("saved.bmp")) || !LoadImageFile(Path("saved.bmp"), saved))
            return {};
        return QSize(int(saved.GetWidth()), int(saved.GetHeight()));
    }
    // Chooses in the dialog that open() opens, as a user would: the camera,
    // then its size. What the dialog showed first.
    static QString ChooseInDialog(int camera, const char* size, const std::function<void()>& open) {
        QString shownCamera, shownSize;
        // The zero-delay timer fires once open() is running the dialog's event loop, so the modal
        // dialog is active when the lambda looks for it.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* cameras = dialog->findChild<QComboBox*>("cameraList");
            auto* sizes = dialog->findChild<QComboBox*>("cameraSize");
            // Read before anything is changed, so they report what the dialog preselected.
            shownCamera = cameras->currentText();
            shownSize = sizes->currentText();
            cameras->setCurrentIndex(camera);
            sizes->setCurrentIndex(sizes->findText(QString::fromUtf8(size)));
            static_cast<QDialog*>(dialog)->accept();
        });
        open();
        return shownCamera + ", " + shownSize;
    }
    QWidget m_owner;
};
}  // namespace

TEST_F(WebcamPanelTest, ShowsTheLargestSizeScaledIntoTheOwnerUntilHidden) {
    WebcamPanel panel(&m_owner);
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(panel.Start());
    EXPECT_EQ(panel.parentWidget(), &m_owner);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), QRect(75, 70, 320, 240));
    ASSERT_TRUE(ProcessUntil([&] { return !panel.LatestFrame().isNull(); }));
    EXPECT_EQ(panel.LatestFrame().size(), QSize(320, 240));
    // The picture shown is the frame grabbed, scaled: upright, colours in place.
    CImage saved;
    ASSERT_TRUE(panel.SaveFrame(Path("shown.bmp")) && LoadImageFile(Path("shown.bmp"), saved));
    EXPECT_EQ(QSize(int(saved.GetWidth()), int(saved.GetHeight())), QSize(640, 480))
        << "grabbing keeps the camera's full size";
    // The saved pixels are wrapped without copying, using the file's row stride, as 24-bit BGR.
    const QImage full(saved.Data(), 640, 480, qsizetype(saved.GetRowStride()),
                      QImage::Format_BGR888);
    EXPECT_EQ(panel.LatestFrame(),
              full.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Both are converted to one format so only the pixels shown are compared.
    EXPECT_EQ(panel.grab().toImage().convertToFormat(QImage::Format_RGB32),
              panel.LatestFrame().convertToFormat(QImage::Format_RGB32));

    panel.Hide();
    EXPECT_FALSE(panel.isVisible());
    panel.Show();
    EXPECT_TRUE(panel.isVisible());
    panel.Stop();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.SaveFrame(Path("stopped.bmp")));
    EXPECT_FALSE(std::filesystem::exists(Path("stopped.bmp")));
}

TEST_F(WebcamPanelTest, TheCameraAndSizeChosenAreRememberedAndUsed) {
    // Nothing chosen yet: the first camera at its largest size.
    std::optional<CameraChoice> chosen = ChosenCamera(TestCameras());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->camera.name, "Test pattern");
    EXPECT_EQ(chosen->mode.width, 640);

    const auto choose = [](int camera, const char* size) {
        return ChooseInDialog(camera, size,
                              [] { EXPECT_TRUE(ChooseCamera(TestCameras(), nullptr)); });
    };
    // The dialog first shows the choice remembered before, here the default first camera.
    EXPECT_EQ(choose(1, "640 x 480 MJPEG 30 fps"),
              QStringLiteral("Test pattern, 640 x 480 YUY2 30 fps"));
    WebcamPanel panel(&m_owner);
    ASSERT_TRUE(panel.Start());
    // Start without a choice uses the one just remembered.
    EXPECT_EQ(SavedSize(panel), QSize(640, 480));

    // A wide camera is shown whole, in a band across the picture.
    EXPECT_EQ(choose(1, "1280 x 720 MJPEG 30 fps"),
              QStringLiteral("Test MJPEG camera, 640 x 480 MJPEG 30 fps"));
    ASSERT_TRUE(panel.Start());
    EXPECT_EQ(SavedSize(panel), QSize(1280, 720));
    // 1280 x 720 scaled to 320 wide keeps 16:9, giving 320 x 180.
    ASSERT_TRUE(ProcessUntil([&] { return panel.LatestFrame().size() == QSize(320, 180); }));

    // A remembered camera that is gone gives way to the first one.
    chosen = ChosenCamera({RawTestCamera()});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->camera.name, "Test pattern");
    EXPECT_EQ(chosen->mode.width, 640);
}

TEST_F(WebcamPanelTest, AChoiceMadeOnTheButtonTakesEffectAtOnceShownOrHidden) {
    // Clears what earlier tests remembered so the first choice below is the only one.
    QSettings().clear();
    QPushButton button(&m_owner);
    WebcamPanel panel(&m_owner);
    panel.OfferChoiceOn(&button);
    EXPECT_TRUE(button.toolTip().contains("Right-click"));
    // Emitting the button's context-menu signal does what a right-click would.
    const auto rightClick = [&] { emit button.customContextMenuRequested(QPoint(2, 2)); };

    // Stopped: only remembered.
    ChooseInDialog(0, "320 x 240 YUY2 30 fps", rightClick);
    EXPECT_FALSE(panel.Started());
    ASSERT_TRUE(panel.Start());
    EXPECT_EQ(SavedSize(panel), QSize(320, 240));
    // Running, shown or hidden: the camera opens again in the new size and
    // stays as it was on screen.
    ChooseInDialog(1, "1280 x 720 MJPEG 30 fps", rightClick);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(SavedSize(panel), QSize(1280, 720));
    panel.Hide();
    ChooseInDialog(0, "640 x 480 YUY2 30 fps", rightClick);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(SavedSize(panel), QSize(640, 480));
}

TEST_F(WebcamPanelTest, UnpluggedCameraGetsAMessageAndTheWindowHearsOfIt) {
    // Fifteen buffers, then the end of the stream, as if the camera were unplugged.
    const Camera vanishing = MadeCamera("videotestsrc is-live=true num-buffers=15",
                                        "video/x-raw,format=YUY2,width=320,height=240");
    RecordingMessageSink messages;
    WebcamPanel panel(&m_owner);
    bool lost = false;
    QObject::connect(&panel, &WebcamPanel::CameraLost, [&] { lost = true; });
    ASSERT_TRUE(panel.Start(CameraChoice{vanishing, vanishing.modes[0]}));
    ASSERT_TRUE(ProcessUntil([&] { return lost; }));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].rfind("The camera stopped: ", 0), 0u) << messages.messages[0];
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.Started());
    EXPECT_FALSE(panel.SaveFrame(Path("gone.bmp")));
}

TEST_F(WebcamPanelTest, WithoutACameraStartSaysSo) {
    qunsetenv("PELORIN_TEST_CAMERA");
    if (!ListCameras().empty())
        GTEST_SKIP() << "a camera is attached";
    RecordingMessageSink messages;
    WebcamPanel panel(&m_owner);
    EXPECT_FALSE(panel.Start());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"No camera found"});
    EXPECT_FALSE(panel.isVisible());
}
