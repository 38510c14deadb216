/*
 * Implements the progress callbacks by drawing into the preview widget's surface. Each callback
 * captures what it needs in a small drawing lambda and passes it to Post. Post draws at once and
 * repaints when called on the preview's thread. From any other thread it queues the lambda to that
 * thread, so drawings run in call order.
 */
#include "PreviewProgress.h"

#include <QMetaObject>
#include <QPainter>
#include <QThread>

#include "PreviewWidget.h"

namespace pelorin {

namespace {

// Text in the preview starts at its top-left corner, as the computation's
// coordinates mean it, on an opaque background.
void DrawText(QImage& surface, int x, int y, const std::string& text, const QColor& colour) {
    QPainter p(&surface);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::black);
    p.setPen(colour);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    const QString qtext = QString::fromStdString(text);
    const QRect box(x, y, p.fontMetrics().horizontalAdvance(qtext) + 1, p.fontMetrics().height());
    // The black box covers any earlier, longer text at the same place before the new text goes on
    // top.
    p.fillRect(box, Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, qtext);
}

}  // namespace

int PreviewProgress::BarLength(int step, int total) {
    // The total + 1 keeps the bar short of the full 200 pixels. For example, step 4 of total 4
    // gives 800 / 5 = 160, and step 0 gives 0.
    return static_cast<int>(static_cast<double>(step) * 200.0 / (total + 1));
}

template <typename Draw>
void PreviewProgress::Post(Draw draw) {
    PreviewWidget* preview = m_preview.data();
    if (!preview)
        return;
    // On the widget's own thread, Present repaints at once, since that thread may be busy
    // computing and would not reach a scheduled paint.
    if (QThread::currentThread() == preview->thread()) {
        draw(preview->Surface());
        preview->Present();
        return;
    }
    // From the worker: the drawing is queued to the window's thread, which
    // keeps handling paint events while the computation runs.
    QPointer<PreviewWidget> guard(preview);
    QMetaObject::invokeMethod(
        preview,
        [guard, draw]() {
            if (!guard)
                return;
            draw(guard->Surface());
            // Here the window's thread is free, so a scheduled paint is enough.
            guard->update();
        },
        Qt::QueuedConnection);
}

void PreviewProgress::BusyMessage(const std::string& text) {
    Post([text](QImage& surface) {
        QPainter(&surface).fillRect(QRect(0, 0, 470, 380), Qt::black);
        DrawText(surface, 50, 190, text, QColor(255, 255, 0));
    });
}

// The view number and count do not change what is drawn.
void PreviewProgress::Caption(const std::string& text, int, int) {
    Post([text](QImage& surface) {
        DrawText(surface, 50, surface.height() / 2 + 30, text, Qt::white);
    });
}

void PreviewProgress::Background() {
    Post([](QImage& surface) {
        const int top = surface.height() / 2;
        // This rectangle includes both corner points, so it is 200 by 12 pixels.
        QPainter(&surface).fillRect(QRect(QPoint(50, top + 59), QPoint(249, top + 70)),
                                    QColor(160, 160, 160));
    });
}

void PreviewProgress::Step(int step, int total) {
    const int length = BarLength(step, total);
    // A bar of zero length, as at step 0, is not posted at all.
    if (length <= 0)
        return;
    Post([length](QImage& surface) {
        const int top = surface.height() / 2;
        QPainter(&surface).fillRect(QRect(50, top + 60, length, 10), QColor(255, 50, 0));
    });
}

}  // namespace pelorin
