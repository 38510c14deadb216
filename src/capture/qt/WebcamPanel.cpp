/*
 * The webcam picture inside a window. A WebcamCapture delivers frames on the camera's thread to
 * OnFrame, which scales each one to fit kArea, stores it under m_frameMutex and queues a repaint.
 * paintEvent then draws the newest copy, centred on black, on the panel's own thread. Start opens
 * a given or remembered camera and shows the panel; Stop hides it, stops the capture and clears
 * the frame. m_showing gates OnFrame, so frames that arrive while the panel is hidden are dropped.
 * A lost camera is reported through a queued call, so Stop, the message and CameraLost all run on
 * the panel's thread.
 */
#include "WebcamPanel.h"

#include <algorithm>

#include <QMetaObject>
#include <QPainter>

#include "UserMessages.h"
#include "WorkFolder.h"

namespace pelorin {

// Frames go straight to OnFrame. A failure reason is captured by value into the queued lambda,
// because the reference it arrives by does not outlive the call.
WebcamPanel::WebcamPanel(QWidget* owner)
    : QWidget(owner),
      m_capture([this](const CStdImage& frame) { OnFrame(frame); },
                [this](const std::string& reason) {
                    // Told on the camera's thread; the window hears it on its own.
                    QMetaObject::invokeMethod(
                        this,
                        [this, reason] {
                            Stop();
                            ShowUserMessage("The camera stopped: " + reason);
                            emit CameraLost();
                        },
                        Qt::QueuedConnection);
                }) {
    setObjectName("webcamPreview");
    // paintEvent fills its whole rectangle black before drawing, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panel stays hidden until Show runs after a successful Start.
    hide();
}

bool WebcamPanel::Start(std::optional<CameraChoice> choice) {
    // With no choice given, the remembered one is looked up among the cameras listed now. An empty
    // list leaves choice empty and gives the message below.
    if (!choice && !(choice = ChosenCamera(ListCameras()))) {
        ShowUserMessage("No camera found");
        return false;
    }
    if (!m_capture.Start(choice->camera, choice->mode)) {
        ShowUserMessage("No camera could be started: " + m_capture.Error());
        return false;
    }
    // Show does nothing unless the capture runs, so it must come after m_capture.Start.
    Show();
    return true;
}

bool WebcamPanel::SaveFrame(const std::string& path) {
    // A stopped panel answers false without asking the capture.
    return Started() && m_capture.SaveFrame(path);
}

void WebcamPanel::Show() {
    if (!Started())
        return;
    // The geometry is set on every Show, so the panel always sits at kArea in the owner.
    setGeometry(kArea);
    // OnFrame stores frames only while this is true, so the picture starts updating from here on.
    m_showing = true;
    show();
    raise();
}

void WebcamPanel::Hide() {
    // The capture keeps running; OnFrame just drops frames until the next Show.
    m_showing = false;
    hide();
}

void WebcamPanel::Stop() {
    // Hide comes first so that OnFrame refuses further frames. The frame is cleared last, so a
    // later Start does not paint the old picture.
    Hide();
    m_capture.Stop();
    std::lock_guard lock(m_frameMutex);
    m_frame = QImage();
}

void WebcamPanel::OfferChoiceOn(QWidget* button) {
    // With CustomContextMenu, a right-click emits customContextMenuRequested instead of opening a
    // default menu.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    const QString tip = QStringLiteral("Right-click: choose the camera and its size");
    // The hint is appended to any existing tip on a new line; an empty tip becomes just the hint.
    button->setToolTip(button->toolTip().isEmpty() ? tip : button->toolTip() + "\n" + tip);
    connect(button, &QWidget::customContextMenuRequested, this, [this] {
        // The cameras are listed afresh on each right-click, so a camera plugged in meanwhile is
        // offered.
        const std::vector<Camera> cameras = ListCameras();
        if (cameras.empty()) {
            ShowUserMessage("No camera found");
        } else if (ChooseCamera(cameras, window()) && Started()) {
            // Start always shows the panel, so the earlier state is kept in order to hide a panel
            // that was running hidden again after the restart.
            const bool showing = m_showing;
            // Called without an argument, Start reads the choice that ChooseCamera just
            // remembered.
            if (!Start()) {
                Stop();  // its message is shown; the last frame must not stay
                emit CameraLost();
            } else if (!showing) {
                Hide();
            }
        }
    });
}

QImage WebcamPanel::LatestFrame() const {
    std::lock_guard lock(m_frameMutex);
    return m_frame;
}

std::string WebcamPanel::FramePath(int count,
                                   const std::function<bool(const std::string&)>& inUse) {
    // The search starts at count (a negative count becomes 0) and climbs until inUse says no. For
    // example, count 3 with webcam3.bmp in use and webcam4.bmp free gives webcam4.bmp. The loop
    // ends only on a free path.
    for (int n = std::max(count, 0);; ++n)
        if (const std::string path = WorkPath("webcam" + std::to_string(n) + ".bmp"); !inUse(path))
            return path;
}

void WebcamPanel::OnFrame(const CStdImage& frame) {
    // Frames that arrive while hidden are not converted at all.
    if (!m_showing)
        return;
    // This wraps the camera's bytes without copying them, as three bytes per pixel in B, G, R
    // order with the frame's own row stride.
    const QImage full(frame.Data(), int(frame.GetWidth()), int(frame.GetHeight()),
                      qsizetype(frame.GetRowStride()), QImage::Format_BGR888);
    // The camera's bytes live only during this call: the scaled picture is a
    // copy, and so must be one that needs no scaling.
    const QSize fit = full.size().scaled(kArea.size(), Qt::KeepAspectRatio);
    // A 1280 x 720 frame fits kArea's 320 x 240 as 320 x 180 and is scaled smoothly. A 320 x 240
    // frame already fits, so it is only copied.
    QImage shown = fit == full.size()
                       ? full.copy()
                       : full.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        std::lock_guard lock(m_frameMutex);
        m_frame = std::move(shown);
    }
    // Widgets are painted on their own thread, so update is queued there; qOverload picks the
    // update that takes no argument.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void WebcamPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // A null frame (before the first one, or after Stop) draws nothing and leaves black. A 320 x
    // 180 frame in the 320 x 240 panel is drawn at (0, 30).
    const QImage frame = LatestFrame();
    // A camera of another shape is shown whole, centred.
    painter.drawImage((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
}

}  // namespace pelorin
