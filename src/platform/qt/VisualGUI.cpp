/*
 * Turns an image container into a QImage and paints it through a QPainter. ContainerAsQImage
 * chooses the QImage format from the container's bit depth. CVisualGUI::Show converts the bound
 * image again on every call and draws it with smoothing off into a rectangle scaled from the
 * picture's size.
 */
#include "VisualGUI.h"

#include <QPainter>

namespace pelorin {
namespace {

// Entries beyond the palette stay opaque black. The top byte of each copied entry is forced to FF,
// so every colour is opaque. Palettes longer than 256 entries are cut at 256.
QList<QRgb> ColourTable(const std::vector<uint32_t>& palette) {
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        table[qsizetype(i)] = 0xFF000000u | palette[i];
    return table;
}

}  // namespace

QImage ContainerAsQImage(const CStdImage& image) {
    if (image.IsEmpty())
        return {};
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    const qsizetype stride = qsizetype(image.GetRowStride());
    switch (image.GetBits()) {
        case 24:
            // The container stores blue, green, red: Qt's BGR888, same rows and stride.
            return QImage(image.Data(), w, h, stride, QImage::Format_BGR888);
        // Wraps the container's rows without copying them. Only the colour table belongs to the
        // QImage itself.
        case 8: {
            QImage q(image.Data(), w, h, stride, QImage::Format_Indexed8);
            q.setColorTable(ColourTable(image.GetPalette()));
            return q;
        }
        case 1: {
            // Expanded to one byte per pixel: printing engines treat 1-bit
            // images as stencil masks, which would lose the palette.
            QImage q(w, h, QImage::Format_Indexed8);
            if (q.isNull())
                return {};
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = image.Row(uint32_t(y));
                uchar* dst = q.scanLine(y);
                for (int x = 0; x < w; ++x)
                    dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1u;
            }
            q.setColorTable(ColourTable(image.GetPalette()));
            return q;
        }
        default:
            return {};
    }
}

}  // namespace pelorin

bool CVisualGUI::Show(QPainter& surface, int /*usePalette*/, double scale, int sourceX,
                      int sourceY) {
    if (!m_image || m_image->IsEmpty() || !surface.isActive())
        return false;
    const QImage picture = pelorin::ContainerAsQImage(*m_image);
    if (picture.isNull())
        return false;
    const int w = picture.width(), h = picture.height();
    // Truncation can reach zero: width 3 at scale 0.3 gives 0, and nothing is drawn.
    const int destW = static_cast<int>(scale * w);
    const int destH = static_cast<int>(scale * h);
    if (destW <= 0 || destH <= 0)
        return false;

    // The render hints are changed only between save and restore, so the caller's painter keeps
    // its own.
    surface.save();
    surface.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // PDF output would otherwise store the picture as JPEG.
    surface.setRenderHint(QPainter::LosslessImageRendering, true);
    // The source rectangle is the picture's full size offset by (sourceX, sourceY). It is mapped
    // onto the truncated destination size.
    surface.drawImage(QRectF(0, 0, destW, destH), picture, QRectF(sourceX, sourceY, w, h));
    surface.restore();
    return true;
}
