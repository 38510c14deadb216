#pragma once
// Builds a dialog's Qt widgets from its layout. Every control with an id gets
// the objectName "ctl_<id>" so code and tests find it by id; radio groups are
// QButtonGroups named "group_<id of the first button>".
#include <QRect>

#include "DialogLayout.h"

class QButtonGroup;
class QWidget;

namespace pelorin {

// Dialog units to pixels: 319 x 240 units are 470 x 380 pixels (the main
// window's preview frame), truncated like every real-to-int conversion.
inline int DialogUnitsToPixelsX(int x) {
    return x * 470 / 319;
}
inline int DialogUnitsToPixelsY(int y) {
    return y * 380 / 240;
}
// The edges are converted, not the sizes, so neighbouring controls stay flush.
inline QRect DialogRectToPixels(int x, int y, int width, int height) {
    const int left = DialogUnitsToPixelsX(x), top = DialogUnitsToPixelsY(y);
    return QRect(left, top, DialogUnitsToPixelsX(x + width) - left,
                 DialogUnitsToPixelsY(y + height) - top);
}

// Creates the controls as children of dialog, sizes the dialog to the layout,
// sets its caption, font and colours. When dialog is a QDialog, button 1 ends
// it with OK (accept) and button 2 with Cancel (reject); Escape and the close
// box also cancel. Bitmap buttons show ":/bitmaps/<name>.png", or their text
// while that picture is missing.
void BuildDialog(const DialogLayout& layout, QWidget& dialog);

// Button pictures grow to fill their buttons, whatever the button's shape.
// Call after every picture is set.
void FitButtonPictures(QWidget& canvas);

// The layouts' rectangles were measured for a narrower font: a word that does
// not fit its control gets a smaller font rather than being cut. Call after
// the pictures are sized (a picture takes room from its button's text).
void FitTexts(QWidget& canvas);

// The control with that id, or nullptr.
QWidget* FindControl(const QWidget& dialog, int id);
template <class T>
T* FindControlAs(const QWidget& dialog, int id) {
    return qobject_cast<T*>(FindControl(dialog, id));
}
// The radio group whose first button has that id, or nullptr.
QButtonGroup* FindRadioGroup(const QWidget& dialog, int firstId);

}  // namespace pelorin
