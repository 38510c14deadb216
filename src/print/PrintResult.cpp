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

bool PrintResultTo(PrintTarget& target, const CStdImage& result, const PrintGeometry& geometry,
                   const PageOptions& options) {
    QPainter painter;
    if (!target.Begin(painter, DocumentName(options)))
        return false;
    if (!result.IsEmpty()) {
        const QPagedPaintDevice& device = target.Device();
        const double dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
        QRectF rect = PrintedPictureRect(geometry, dpiX, dpiY);
        rect.moveTopLeft(PictureCorner(options, rect.size(),
                                       QSizeF(device.width(), device.height()), dpiX, dpiY));
        DrawCropMarks(painter, options, rect, dpiX, dpiY);
        // One logical unit per picture pixel, from the picture's corner (the
        // printable area's unless centred or marked).
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / result.GetWidth(), rect.height() / result.GetHeight());
        CVisualGUI(result).Show(painter);
    }
    return target.End(painter);
}

}  // namespace pelorin
