/*
 * Names print documents and places and marks the picture on the page. PageOptions is passed on to
 * the PictureOffset and CropMarkLines helpers. Each axis is placed separately with its own
 * resolution.
 */
#include "PagePlacement.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <filesystem>

#include "PageMarks.h"
#include "Units.h"

namespace pelorin {

std::string DocumentName(const PageOptions& options) {
    const std::string name = std::filesystem::path(options.projectPath).filename().string();
    // A path without a file name, such as an empty one, names the document "Pelorin".
    return name.empty() ? "Pelorin" : name;
}

QPointF PictureCorner(const PageOptions& options, QSizeF picture, QSizeF printable, double dpiX,
                      double dpiY) {
    return {
        PictureOffset(options.centre, options.cropMarks, picture.width(), printable.width(), dpiX),
        PictureOffset(options.centre, options.cropMarks, picture.height(), printable.height(),
                      dpiY)};
}

void DrawCropMarks(QPainter& painter, const PageOptions& options, const QRectF& picture,
                   double dpiX, double dpiY) {
    if (!options.cropMarks)
        return;
    painter.save();
    QPen pen(Qt::black);
    // The mark width in points becomes device pixels at the larger of the two resolutions, so both
    // axes get the same stroke.
    pen.setWidthF(kCropMarkWidthPt / kPointsPerInch * std::max(dpiX, dpiY));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const MarkLine& l : CropMarkLines(picture.left(), picture.top(), picture.width(),
                                           picture.height(), dpiX, dpiY))
        painter.drawLine(QLineF(l.x0, l.y0, l.x1, l.y1));
    painter.restore();
}

}  // namespace pelorin
