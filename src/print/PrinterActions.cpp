/*
 * Asks the desktop to choose a high-resolution printer for the owner window, then prints through a
 * PrinterTarget made from that printer and window; a false from ChoosePrinter returns false with
 * nothing printed.
 */
#include "PrinterActions.h"

#include <QPrinter>

#include "Desktop.h"
#include "PrintJob.h"

namespace pelorin {

bool PrintResult(QWidget* owner, const CStdImage& result, const PrintGeometry& geometry) {
    QPrinter printer(QPrinter::HighResolution);
    // No PrinterTarget is made unless a printer was chosen.
    if (!CurrentDesktop().ChoosePrinter(owner, printer))
        return false;
    PrinterTarget target(printer, owner);
    return PrintResultTo(target, result, geometry);
}

bool PrintLensTestPage(QWidget* owner, const LensTestParameters& parameters, float lpi, bool flip,
                       CStdImage& patternBuffer) {
    QPrinter printer(QPrinter::HighResolution);
    if (!CurrentDesktop().ChoosePrinter(owner, printer))
        return false;
    PrinterTarget target(printer, owner);
    return PrintLensTestPageTo(target, parameters, lpi, flip, patternBuffer);
}

}  // namespace pelorin
