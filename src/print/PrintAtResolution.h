#pragma once
// Printing the interleaved picture computed at the printer's own resolution:
// the rows go onto the page as they are computed, one picture pixel per
// device pixel, from the top-left corner of the printable area, so neither
// the driver nor the painter resamples the lenses.
#include <QPainter>
#include <utility>

#include "PagePlacement.h"
#include "RowSink.h"

class QPaintDevice;

namespace pelorin {

class PrintTarget;

// A RowSink that prints: Begin starts the document and its page (the
// target's messages, as for every print), the rows are drawn band by band
// (TakeInBands), each band below the previous one, and Finish ends the
// document. A device whose resolution differs from the picture's (or
// differs between its axes) gets the picture scaled to the same physical
// size. The picture is placed, marked and named as options ask.
class PrinterRowSink : public RowSink {
  public:
    explicit PrinterRowSink(PrintTarget& target, PageOptions options = {})
        : m_target(target), m_options(std::move(options)) {}
    bool Begin(int width, int height, double dpi) override;
    bool TakeRows(const RowSource& rows) override;
    bool Finish() override;

  private:
    void DrawBand(const uint8_t* rgb, int count);

    PrintTarget& m_target;
    PageOptions m_options;
    QPainter m_painter;
    int m_width = 0, m_height = 0, m_y = 0;
    double m_scaleX = 1.0, m_scaleY = 1.0;
};

// The resolution a picture for this device is computed at: its resolution
// across the lenses (horizontal in 3D, vertical in Flip).
double PrinterLensAxisDpi(const QPaintDevice& device, bool flip);

}  // namespace pelorin
