#pragma once
// The main window's pictures, compiled in with the dialog layouts.
#include <QIcon>
#include <QImage>

namespace pelorin {

// The program's icon (window, about box).
QIcon AppIcon();
// What the preview shows without views: 474 x 387, of which the window shows
// the top-left 470 x 380.
QImage StartPicture();
// A button picture by its resource name ("IDB_ADD_IMAGE").
QIcon ButtonPicture(const char* name);

}  // namespace pelorin
