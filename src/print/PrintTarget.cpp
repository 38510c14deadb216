#include "PrintTarget.h"

#include <QPdfWriter>

#include "UserMessages.h"

namespace pelorin {

PdfFileTarget::PdfFileTarget(const QString& path) : m_writer(std::make_unique<QPdfWriter>(path)) {
    m_writer->setResolution(1200);
    m_writer->setCreator(QString());
}

PdfFileTarget::~PdfFileTarget() = default;

QPagedPaintDevice& PdfFileTarget::Device() {
    return *m_writer;
}

bool PdfFileTarget::Begin(QPainter& painter, const std::string& docName) {
    m_writer->setTitle(QString::fromStdString(docName));
    // A file writer has no page to refuse: only opening the file can fail.
    if (!painter.begin(m_writer.get())) {
        ShowUserMessage("Printer wouldn't initalize");
        return false;
    }
    return true;
}

bool PdfFileTarget::End(QPainter& painter) {
    return painter.end();
}

}  // namespace pelorin
