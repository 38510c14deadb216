#include "PrintJob.h"

#include <QPrinter>

#include "Desktop.h"

namespace pelorin {

QPagedPaintDevice& PrinterTarget::Device() {
    return m_printer;
}

bool PrinterTarget::Begin(QPainter& painter, const std::string& docName) {
    m_printer.setDocName(QString::fromStdString(docName));
    // QPainter::begin starts both the document and its first page; Qt tells
    // the two apart only by the printer's state afterwards.
    if (!painter.begin(&m_printer)) {
        CurrentDesktop().Message(m_owner, "Printer wouldn't initalize");
        return false;
    }
    if (m_printer.printerState() == QPrinter::Error ||
        m_printer.printerState() == QPrinter::Aborted) {
        CurrentDesktop().Message(m_owner, "Could not start page");
        m_printer.abort();
        painter.end();
        return false;
    }
    return true;
}

bool PrinterTarget::End(QPainter& painter) {
    const bool ended = painter.end();
    return ended && m_printer.printerState() != QPrinter::Error &&
           m_printer.printerState() != QPrinter::Aborted;
}

}  // namespace pelorin
