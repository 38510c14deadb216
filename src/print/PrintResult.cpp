#include "PrintResult.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "PrintTarget.h"
#include "Units.h"
#include "VisualGUI.h"

namespace pelorin {

QRectF PrintedPictureRect(const PrintGeometry& g, double dpiX, double dpiY) {
    // The computation corrected W and H to whole lenses; the printed picture
    // must keep exactly that size, so the mapping stays real-valued (whole
    // pixels per inch would make it a fraction of a lens too wide).
    const double margin = static_cast<double>(g.marginMm) * 0.1;
    const double widthCm = static_cast<double>(g.widthCm) + (g.flip ? 0.0 : margin);
    const double heightCm = static_cast<double>(g.heightCm) + (g.flip ? margin : 0.0);
    return QRectF(0.0, 0.0, widthCm / kCmPerInch * dpiX, heightCm / kCmPerInch * dpiY);
}

bool PrintResultTo(PrintTarget& target, const CStdImage& result, const PrintGeometry& geometry) {
    QPainter painter;
    if (!target.Begin(painter, "CDC::StartDoc() Code Fragment"))
        return false;
    if (!result.IsEmpty()) {
        const QPagedPaintDevice& device = target.Device();
        const QRectF rect =
            PrintedPictureRect(geometry, device.logicalDpiX(), device.logicalDpiY());
        // One logical unit per picture pixel, from the printable area's corner.
        painter.scale(rect.width() / result.GetWidth(), rect.height() / result.GetHeight());
        CVisualGUI(result).Show(painter);
    }
    return target.End(painter);
}

}  // namespace pelorin
