#pragma once
// The colours of Pelorin's dialogs: grey-blue dialog background and labels,
// a lighter grey-blue behind edits, lists and message boxes, black text.
// Buttons and scroll bars keep the style's own colours.
#include <QColor>

class QWidget;

namespace pelorin {

inline const QColor kDialogBackground(150, 150, 160);
inline const QColor kFieldBackground(200, 200, 210);

// Dialog background and static text.
void ApplyDialogColours(QWidget& dialog);
// Edits, list boxes, combo boxes' fields and message boxes.
void ApplyFieldColours(QWidget& field);

}  // namespace pelorin
