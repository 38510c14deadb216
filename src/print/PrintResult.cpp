#include "PrintResult.h"

#include <QPainter>
#include <QPrinter>

#include "Desktop.h"
#include "PrintJob.h"
#include "VisualGUI.h"

namespace pelorin {

QRectF PrintedPictureRect(const PrintGeometry& g, double dpiX, double dpiY) {
    // The computation corrected W and H to whole lenses; the printed picture
    // must keep exactly that size, so the mapping stays real-valued (whole
    // pixels per inch would make it a fraction of a lens too wide).
    const double margin = static_cast<double>(g.marginMm) * 0.1;
    const double widthCm = static_cast<double>(g.widthCm) + (g.flip ? 0.0 : margin);
    const double heightCm = static_cast<double>(g.heightCm) + (g.flip ? margin : 0.0);
    return QRectF(0.0, 0.0, widthCm / 2.54 * dpiX, heightCm / 2.54 * dpiY);
}

bool PrintResultTo(QPrinter& printer, const CStdImage& result, const PrintGeometry& geometry,
                   QWidget* owner) {
    QPainter painter;
    if (!BeginPrintJob(printer, painter, "CDC::StartDoc() Code Fragment", owner))
        return false;
    if (!result.IsEmpty()) {
        const QRectF target =
            PrintedPictureRect(geometry, printer.logicalDpiX(), printer.logicalDpiY());
        // One logical unit per picture pixel, from the printable area's corner.
        painter.scale(target.width() / result.GetWidth(), target.height() / result.GetHeight());
        CVisualGUI(result).Show(painter);
    }
    return EndPrintJob(printer, painter);
}

bool PrintResult(QWidget* owner, const CStdImage& result, const PrintGeometry& geometry) {
    QPrinter printer(QPrinter::HighResolution);
    if (!CurrentDesktop().ChoosePrinter(owner, printer))
        return false;
    return PrintResultTo(printer, result, geometry, owner);
}

}  // namespace pelorin
