#include "PrintJob.h"

#include <QPrinter>

#include "Desktop.h"

namespace pelorin {

bool BeginPrintJob(QPrinter& printer, QPainter& painter, const std::string& docName,
                   QWidget* owner) {
    printer.setDocName(QString::fromStdString(docName));
    // QPainter::begin starts both the document and its first page; Qt tells
    // the two apart only by the printer's state afterwards.
    if (!painter.begin(&printer)) {
        CurrentDesktop().Message(owner, "Printer wouldn't initalize");
        return false;
    }
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        CurrentDesktop().Message(owner, "Could not start page");
        printer.abort();
        painter.end();
        return false;
    }
    return true;
}

bool EndPrintJob(QPrinter& printer, QPainter& painter) {
    const bool ended = painter.end();
    return ended && printer.printerState() != QPrinter::Error &&
           printer.printerState() != QPrinter::Aborted;
}

}  // namespace pelorin
