/*
 * A PreviewHost that a capture worker drives. AttachPreview places and shows the widget,
 * PreviewFrame copies each frame under m_frameMutex and queues a repaint, and DetachPreview hides
 * it again. paintEvent stretches the newest copy over the whole widget, or fills it black before
 * the first frame.
 */
#include "WebcamPreviewWidget.h"

#include <QMetaObject>
#include <QPainter>

namespace pelorin {

WebcamPreviewWidget::WebcamPreviewWidget(QWidget* owner) : QWidget(owner) {
    setObjectName("webcamPreview");
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void WebcamPreviewWidget::AttachPreview(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
    show();
    raise();
}

void WebcamPreviewWidget::DetachPreview() {
    hide();
    // The widget is left with an empty geometry until the next AttachPreview sets one.
    setGeometry(0, 0, 0, 0);
}

void WebcamPreviewWidget::PreviewFrame(const VideoFrame& frame) {
    // A frame is refused when its last row would run past frame.size. For example, 640 x 480 with
    // a stride of 1920 needs 1920 * 479 + 640 * 3 = 921600 bytes.
    if (!frame.data || frame.width <= 0 || frame.height <= 0 ||
        frame.stride * static_cast<size_t>(frame.height - 1) +
                static_cast<size_t>(frame.width) * 3 >
            frame.size)
        return;
    // The capture's bytes live only during this call.
    QImage copy = QImage(frame.data, frame.width, frame.height,
                         static_cast<qsizetype>(frame.stride), QImage::Format_BGR888)
                      .copy();
    {
        // The copy is made before the lock, so the painting thread waits only for the swap.
        std::lock_guard lock(m_frameMutex);
        m_frame = std::move(copy);
    }
    // Painting belongs to the GUI thread; the queued call is dropped if the
    // widget is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

QImage WebcamPreviewWidget::LatestFrame() const {
    std::lock_guard lock(m_frameMutex);
    return m_frame;
}

void WebcamPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage frame = LatestFrame();
    if (frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), frame);
}

}  // namespace pelorin
