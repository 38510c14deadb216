#pragma once
// Draws a long computation's progress into the preview: the busy message
// (yellow on black), a caption per view, the grey bar background and the red
// bar. The computation may call it from a worker thread; the drawing then
// happens on the preview's thread, in the order of the calls.
#include <QPointer>

#include "ComputeProgress.h"

namespace pelorin {

class PreviewWidget;

class PreviewProgress : public ComputeProgress {
  public:
    explicit PreviewProgress(PreviewWidget* preview) : m_preview(preview) {}

    // Fills the preview black and writes text at (50, 190) in yellow on black.
    void BusyMessage(const std::string& text) override;
    void Caption(const std::string& text, int view, int count) override;
    void Background() override;
    void Step(int step, int total) override;

    // Geometry of the bar in a preview of height previewHeight (DH): the
    // caption at (50, DH / 2 + 30), the grey background (50, DH / 2 + 59) to
    // (250, DH / 2 + 71) and the red bar from (50, DH / 2 + 60), 10 pixels
    // high, trunc(step * 200 / (total + 1)) pixels long; right and bottom
    // edges excluded.
    static int BarLength(int step, int total);

  private:
    template <typename Draw>
    void Post(Draw draw);

    QPointer<PreviewWidget> m_preview;
};

}  // namespace pelorin
