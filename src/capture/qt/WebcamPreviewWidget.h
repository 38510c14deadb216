#pragma once
// The live webcam picture inside a window: a child widget of the owner that a
// WebcamPanel places, shows, feeds with frames and hides.
#include <mutex>

#include <QImage>
#include <QWidget>

#include "PreviewHost.h"

namespace pelorin {

class WebcamPreviewWidget : public QWidget, public PreviewHost {
    Q_OBJECT
  public:
    // Created hidden, as a child of owner.
    explicit WebcamPreviewWidget(QWidget* owner);

    void AttachPreview(int x, int y, int width, int height) override;
    void DetachPreview() override;
    void PreviewFrame(const VideoFrame& frame) override;

    // The newest frame received (a copy), null before the first.
    QImage LatestFrame() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    mutable std::mutex m_frameMutex;  // the capture worker writes, the GUI thread paints
    QImage m_frame;
};

}  // namespace pelorin
