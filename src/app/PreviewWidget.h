#pragma once
// The preview area (control 1002): a fixed 470 x 380 drawing surface. The
// window draws into the surface (views, the zone outline, the computation's
// progress) and the widget shows it; the widget itself only reports pointer
// events in its own pixel coordinates.
#include <QImage>
#include <QWidget>

namespace pelorin {

class PreviewWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    // What the preview shows; draw into it, then call Present().
    QImage& Surface() { return m_surface; }
    const QImage& Surface() const { return m_surface; }
    // Shows the surface now (painting at once, so progress drawn while the
    // window is otherwise busy is seen).
    void Present();

    QSize sizeHint() const override { return m_surface.size(); }

  signals:
    void leftPressed(QPoint pos);
    void pointerMoved(QPoint pos);
    void leftReleased();
    void rightPressed(QPoint pos);
    void leftDoubleClicked(QPoint pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QImage m_surface;
};

}  // namespace pelorin
