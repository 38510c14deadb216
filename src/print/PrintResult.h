#pragma once
// Printing the interleaved picture at its physical size, from the top-left
// corner of the printable area, one picture pixel never blended with another.
#include <QRectF>

#include "PagePlacement.h"
#include "StdImage.h"

namespace pelorin {

class PrintTarget;

// The print size the computation left: W x H cm (whole lenses) and the margin
// m mm that carries the alignment strip, on the width in 3D and on the height
// in Flip.
struct PrintGeometry {
    float widthCm = 14.0f;
    float heightCm = 10.0f;
    float marginMm = 5.0f;
    bool flip = false;
};

// The picture's rectangle on the page in device pixels of a device with
// dpiX x dpiY pixels per inch, from the printable area's corner:
// (W + m/10) x H cm in 3D and W x (H + m/10) cm in Flip, not rounded.
QRectF PrintedPictureRect(const PrintGeometry& geometry, double dpiX, double dpiY);

// Prints one page with the picture onto a target that is already set up (the
// printer dialog's choice, or a PDF file), placed and marked as options ask
// and named by their title. The target tells the user when the document or
// its page cannot start. An empty picture prints an empty page. Returns true
// when the page was handed to the target.
bool PrintResultTo(PrintTarget& target, const CStdImage& result, const PrintGeometry& geometry,
                   const PageOptions& options = {});

}  // namespace pelorin
