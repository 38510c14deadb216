#pragma once
// Printing the interleaved picture computed at the printer's own resolution:
// the rows go onto the page as they are computed, one picture pixel per
// device pixel, from the top-left corner of the printable area, so neither
// the driver nor the painter resamples the lenses.
#include <QPainter>

#include "ComputeProgress.h"
#include "DeviceInterleave.h"
#include "RowSink.h"

class QPrinter;
class QWidget;

namespace pelorin {

class PrintProject;

// A RowSink that prints: Begin starts the document and its page ("Printer
// wouldn't initalize" / "Could not start page" as for every print), each band
// is drawn below the previous one, Finish ends the document. A printer whose
// resolution differs from the picture's (or differs between its axes) gets
// the picture scaled to the same physical size.
class PrinterRowSink : public RowSink {
  public:
    PrinterRowSink(QPrinter& printer, QWidget* owner) : m_printer(printer), m_owner(owner) {}
    bool Begin(int width, int height, double dpi) override;
    bool WriteRows(const uint8_t* rgb, int count) override;
    bool Finish() override;

  private:
    QPrinter& m_printer;
    QWidget* m_owner;
    QPainter m_painter;
    int m_width = 0, m_y = 0;
    double m_scaleX = 1.0, m_scaleY = 1.0;
};

// The resolution a picture for this printer is computed at: its resolution
// across the lenses (horizontal in 3D, vertical in Flip).
double PrinterLensAxisDpi(const QPrinter& printer, bool flip);

// The whole action: the printer dialog (cancelled: false, nothing printed),
// then the picture at that printer's resolution (request.dpi is replaced)
// computed onto the page.
bool PrintAtResolution(QWidget* owner, const PrintProject& project, DevicePrintRequest request,
                       ComputeProgress* progress);

}  // namespace pelorin
