/*
 * Streams computed rows onto a printed page. Begin must succeed first: it opens the target, works
 * out the scales and the picture's corner, and draws the crop marks. TakeRows then passes bands
 * through TakeInBands to DrawBand, which stacks each band below the last by advancing m_y. Finish
 * ends the document. TakeRows and Finish fail once the painter is inactive.
 */
#include "PrintAtResolution.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <cmath>

#include "PrintTarget.h"
#include "RowBands.h"

namespace pelorin {

bool PrinterRowSink::Begin(int width, int height, double dpi) {
    if (width < 1 || height < 1 || !(dpi > 0.0))
        return false;
    if (!m_target.Begin(m_painter, DocumentName(m_options)))
        return false;
    m_width = width;
    m_height = height;
    m_y = 0;
    const QPagedPaintDevice& device = m_target.Device();
    const double dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    // Example: a 600 dpi picture on a 1200 x 600 dpi device gives m_scaleX 2 and m_scaleY 1. The
    // picture keeps its physical size.
    m_scaleX = dpiX / dpi;
    m_scaleY = dpiY / dpi;
    QRectF picture(QPointF(), QSizeF(width * m_scaleX, height * m_scaleY));
    picture.moveTopLeft(PictureCorner(m_options, picture.size(),
                                      QSizeF(device.width(), device.height()), dpiX, dpiY));
    DrawCropMarks(m_painter, m_options, picture, dpiX, dpiY);
    // Bands are drawn from the picture's corner on. Whole device pixels keep
    // the lines one picture pixel per device pixel.
    m_painter.translate(QPointF(std::floor(picture.left()), std::floor(picture.top())));
    // Device pixels are whole: no smoothing between neighbouring lines, and
    // no lossy compression of the lines in a PDF.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::LosslessImageRendering, true);
    return true;
}

bool PrinterRowSink::TakeRows(const RowSource& rows) {
    if (!m_painter.isActive())
        return false;
    return TakeInBands(m_width, m_height, rows, [this](const uint8_t* rgb, int count) {
        DrawBand(rgb, count);
        return true;
    });
}

void PrinterRowSink::DrawBand(const uint8_t* rgb, int count) {
    // Wraps the caller's tightly packed RGB rows without copying; each row is m_width * 3 bytes.
    const QImage band(rgb, m_width, count, m_width * 3, QImage::Format_RGB888);
    if (m_scaleX == 1.0 && m_scaleY == 1.0)
        m_painter.drawImage(QPoint(0, m_y), band);
    else
        m_painter.drawImage(QRectF(0.0, m_y * m_scaleY, m_width * m_scaleX, count * m_scaleY),
                            band);
    m_y += count;
}

bool PrinterRowSink::Finish() {
    // If the painter is inactive, End is never called.
    return m_painter.isActive() && m_target.End(m_painter);
}

double PrinterLensAxisDpi(const QPaintDevice& device, bool flip) {
    // Flip takes the vertical resolution, 3D the horizontal one.
    return flip ? device.logicalDpiY() : device.logicalDpiX();
}

}  // namespace pelorin
