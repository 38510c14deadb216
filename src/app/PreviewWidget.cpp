#include "PreviewWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "PrintProject.h"

namespace pelorin {

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent), m_surface(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32) {
    m_surface.fill(Qt::black);
    setFixedSize(m_surface.size());
    // Moves are wanted without a pressed button too: the zone drag starts on a
    // press, but the window learns of every move inside the preview.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewWidget::Present() {
    repaint();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_surface);
}

void PreviewWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        emit leftPressed(pos);
    } else if (event->button() == Qt::RightButton) {
        emit rightPressed(pos);
    } else {
        event->ignore();
    }
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A drag keeps reporting outside the widget (the press grabs the pointer);
    // only positions on the preview count.
    if (rect().contains(pos))
        emit pointerMoved(pos);
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit leftReleased();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit leftDoubleClicked(event->position().toPoint());
    } else {
        event->ignore();
    }
}

}  // namespace pelorin
