/*
 * Sets palette roles so that dialogs and input fields take the two fixed background colours with
 * black text. The dialog also gets auto-fill, so it paints its Window colour itself.
 */
#include "ControlColours.h"

#include <QPalette>
#include <QWidget>

namespace pelorin {

void ApplyDialogColours(QWidget& dialog) {
    QPalette p = dialog.palette();
    p.setColor(QPalette::Window, kDialogBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    dialog.setPalette(p);
    dialog.setAutoFillBackground(true);
}

void ApplyFieldColours(QWidget& field) {
    QPalette p = field.palette();
    p.setColor(QPalette::Base, kFieldBackground);
    p.setColor(QPalette::Text, Qt::black);
    // Message boxes paint their background with the window role.
    p.setColor(QPalette::Window, kFieldBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    field.setPalette(p);
}

}  // namespace pelorin
