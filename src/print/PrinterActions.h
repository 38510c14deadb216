#pragma once
// The window's print actions: the printer dialog (cancelled: nothing is
// printed, false), then the page on the chosen printer.
#include "LensTestPage.h"
#include "PrintResult.h"

class QWidget;

namespace pelorin {

// The interleaved picture at its physical size. True when a page was printed.
bool PrintResult(QWidget* owner, const CStdImage& result, const PrintGeometry& geometry);

// The lens test page.
bool PrintLensTestPage(QWidget* owner, const LensTestParameters& parameters, float lpi, bool flip,
                       CStdImage& patternBuffer);

}  // namespace pelorin
