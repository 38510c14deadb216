#pragma once
// How a printed page is laid out and named beyond the picture's size. By
// default the picture starts at the printable area's corner and nothing else
// is drawn; centring and crop marks are asked for (the printer dialog's
// "Lentilles" tab, `pelorin-cli print`). The arithmetic is PageMarks.h's,
// shared with the PDF picture writer.
#include <QRectF>
#include <string>

class QPainter;

namespace pelorin {

struct PageOptions {
    bool centre = false;     // centred on the printable area
    bool cropMarks = false;  // crop marks outside the picture's corners
    // The project's file, whose name ("job.pip") names the document: the
    // printer's job, a PDF's title. Empty (a project never saved): "Pelorin".
    std::string projectPath;
};

std::string DocumentName(const PageOptions& options);

// The top-left corner of a picture of size picture on a printable area of
// size printable (both in device pixels at dpiX x dpiY), as options ask.
QPointF PictureCorner(const PageOptions& options, QSizeF picture, QSizeF printable, double dpiX,
                      double dpiY);

// Draws the crop marks around picture (device pixels) in black hairlines
// when options ask for them.
void DrawCropMarks(QPainter& painter, const PageOptions& options, const QRectF& picture,
                   double dpiX, double dpiY);

}  // namespace pelorin
