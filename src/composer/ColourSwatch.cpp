/*
 * Paints a colour field into a widget it does not own by filtering that widget's events. Bind
 * installs the filter and records the control's size. The setters only change state; Draw and
 * DrawWithPen pick the paint mode and request a repaint, which eventFilter answers. Left clicks
 * are turned into clicked(), so the owner decides whether to call ChooseColour. SetColour and
 * SetPenColour do not repaint; the caller follows them with Draw or DrawWithPen.
 */
#include "ColourSwatch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "ComposerRules.h"
#include "Desktop.h"

namespace pelorin {

ColourSwatch::ColourSwatch(QObject* parent) : QObject(parent) {}

void ColourSwatch::Bind(QWidget* control) {
    // The filter is removed from the previous control first, so the swatch stops painting over it.
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = control;
    if (!control)
        return;
    // The size is taken once, here; later resizes of the control are not followed.
    m_width = control->width();
    m_height = control->height();
    control->installEventFilter(this);
}

void ColourSwatch::SetColour(QColor colour) {
    m_colour = colour;
}

void ColourSwatch::SetPenColour(QColor colour) {
    m_penColour = colour;
}

void ColourSwatch::SetPenSize(int sliderPosition) {
    // Setting a pen size also switches the swatch to the pen-square mode.
    m_penSize = PenSizeFromSlider(sliderPosition, m_width);
    DrawWithPen();
}

void ColourSwatch::Draw() {
    m_withPen = false;
    if (m_control)
        m_control->update();
}

void ColourSwatch::DrawWithPen() {
    m_withPen = true;
    if (m_control)
        m_control->update();
}

bool ColourSwatch::ChooseColour() {
    const std::optional<uint32_t> rgb = CurrentDesktop().ChooseColour(m_control, 0);
    if (!rgb)
        return false;
    // Only the low 24 bits are kept as the RGB colour.
    m_colour = QColor::fromRgb(*rgb & 0xffffff);
    Draw();
    return true;
}

bool ColourSwatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control)
        return false;
    if (event->type() == QEvent::Paint) {
        QPainter p(m_control);
        p.fillRect(0, 0, m_width, m_height, m_colour);
        if (m_withPen) {
            // The points are inclusive, so the square is 2*s+1 pixels wide: pen size 7 gives s =
            // 3, covering cx-3 to cx+3, i.e. 7 pixels; pen size 10 gives 11.
            const int s = m_penSize / 2;
            const int cx = m_width / 2, cy = m_height / 2;
            p.fillRect(QRect(QPoint(cx - s, cy - s), QPoint(cx + s, cy + s)), m_penColour);
        }
        // The black frame of the control stays visible around the colour.
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // The width and height are reduced by one so the right and bottom edges of the frame fall
        // inside the control.
        p.drawRect(0, 0, m_width - 1, m_height - 1);
        // Returning true replaces the widget's own painting with this one.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit clicked();
        return true;
    }
    return false;
}

}  // namespace pelorin
