#include "LensTestPage.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

#include "LensPattern.h"
#include "PrintTarget.h"
#include "Units.h"
#include "VisualGUI.h"

namespace pelorin {
namespace {

// Labels stand 0.2 cm from their line.
constexpr double kLabelGapInch = 0.2 * kInchPerCm;

// Device-pixel layout of the page. sx, sy: the printer's pixels per inch.
struct PageLayout {
    int sx, sy;
    // Pattern lines are 0.25 inch thick for the 4 pixels of a pattern.
    double Thickness(int patternPixels) const {
        return patternPixels / std::trunc(patternPixels * kCmPerInch * 1.6666666004392863);
    }
    double CmX(double cm) const { return cm / kCmPerInch * sx; }
    double CmY(double cm) const { return cm / kCmPerInch * sy; }
};

// Draws text with its top-left corner at (x, y) in device pixels.
void TextAt(QPainter& painter, double x, double y, const QString& text) {
    painter.drawText(QPointF(x, y + QFontMetricsF(painter.font()).ascent()), text);
}

// Draws the pattern stretched to the device rectangle, one solid block per pixel.
void DrawPattern(QPainter& painter, const CStdImage& pattern, const QRectF& rect) {
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / pattern.GetWidth(), rect.height() / pattern.GetHeight());
    CVisualGUI(pattern).Show(painter);
    painter.restore();
}

// Device rectangle of line i's pattern (pattern pixels w x h, line width in cm).
QRectF PatternRect(const PageLayout& page, bool flip, int i, int w, int h, double lineWidthCm) {
    if (!flip) {
        // 1 inch from the left, 1 inch + i cm from the top, lineWidth cm wide.
        return QRectF((page.sx / 2) * 2, std::trunc(i * page.sy * kInchPerCm + page.sy),
                      page.CmX(lineWidthCm), page.Thickness(h) * page.sy);
    }
    // The lens rows run down the page: column i starts 1 inch + (i - 1) cm
    // from the left and 1 inch + 2 cm from the top, lineWidth cm high.
    return QRectF(std::trunc((i - 1) * page.sx * kInchPerCm + page.sx),
                  std::trunc(page.sy + 2 * page.sy * kInchPerCm), page.Thickness(w) * page.sx,
                  page.CmY(lineWidthCm));
}

void DrawLabel(QPainter& painter, const PageLayout& page, bool flip, int i, const QString& label) {
    if (!flip) {
        // Half an inch from the left, 1 inch + i cm + 0.2 cm from the top.
        TextAt(painter, page.sx / 2,
               std::trunc(i * page.sy * kInchPerCm + page.sy * kLabelGapInch + page.sy), label);
        return;
    }
    // Above its column, reading upwards and ending 0.2 cm above the pattern,
    // so that labels of columns 1 cm apart never collide.
    const QRectF column = PatternRect(page, true, i, 4, 2, 1.0);
    const QFontMetricsF metrics(painter.font());
    painter.save();
    painter.translate(column.center().x(), column.top() - page.sy * kLabelGapInch);
    painter.rotate(-90);
    painter.drawText(QPointF(0, (metrics.ascent() - metrics.descent()) / 2), label);
    painter.restore();
}

}  // namespace

float LensTestPitch(float lpi, const LensTestParameters& p, int line) {
    const double s0 = static_cast<double>(lpi) - (p.lines / 2) * static_cast<double>(p.delta);
    return static_cast<float>(s0 + (line - 1) * static_cast<double>(p.delta));
}

std::string LensTestLabel(float pitch) {
    return QString::asprintf("%2.2f", static_cast<double>(pitch)).toStdString();
}

bool PrintLensTestPageTo(PrintTarget& target, const LensTestParameters& parameters, float lpi,
                         bool flip, CStdImage& patternBuffer) {
    QPainter painter;
    if (!target.Begin(painter, "Lens Pattern"))
        return false;
    const PageLayout page{target.Device().logicalDpiX(), target.Device().logicalDpiY()};

    TextAt(
        painter, page.sx / 2, page.sy / 2,
        QString::asprintf("Pelorin 1.0 - Page d'\u00e9chantillonnage -    R\u00e9solution: %d x %d",
                          page.sx, page.sy));

    for (int i = 1; i <= parameters.lines; ++i)
        DrawLabel(painter, page, flip, i,
                  QString::fromStdString(LensTestLabel(LensTestPitch(lpi, parameters, i))));

    float lineWidth = parameters.lineWidth;
    for (int i = 1; i <= parameters.lines; ++i) {
        // The width shrinks to whole lenses and each line starts from the
        // previous line's width.
        if (MakeLensPattern(lineWidth, LensTestPitch(lpi, parameters, i), flip, parameters.images,
                            patternBuffer)) {
            DrawPattern(painter, patternBuffer,
                        PatternRect(page, flip, i, int(patternBuffer.GetWidth()),
                                    int(patternBuffer.GetHeight()), lineWidth));
        }
        patternBuffer.Empty();
    }
    return target.End(painter);
}

}  // namespace pelorin
