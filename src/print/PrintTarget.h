#pragma once
// Where a printed document goes: a printer chosen in the printer dialog
// (PrinterTarget, Qt PrintSupport) or a PDF file (PdfFileTarget, Qt Gui
// alone). The page drawing sees only this, so the command line prints
// without Qt Widgets and without a printer system.
#include <QPainter>
#include <QString>

#include <memory>
#include <string>

class QPagedPaintDevice;
class QPdfWriter;

namespace pelorin {

class PrintTarget {
  public:
    virtual ~PrintTarget() = default;

    // The device the page is drawn on; its logical resolution is its device
    // pixels per inch.
    virtual QPagedPaintDevice& Device() = 0;

    // Starts the document named docName and its first page. On failure the
    // user is told ("Printer wouldn't initalize" or "Could not start page"),
    // a started document is aborted and false is returned.
    virtual bool Begin(QPainter& painter, const std::string& docName) = 0;

    // Ends the page and the document; false when the device reports an error.
    virtual bool End(QPainter& painter) = 0;
};

// A PDF file written by Qt Gui's PDF writer: 1200 dots per inch (as a
// high-resolution printer) and an A4 page until told otherwise. Messages go
// to the user through the core's message channel.
class PdfFileTarget : public PrintTarget {
  public:
    explicit PdfFileTarget(const QString& path);
    ~PdfFileTarget() override;
    PdfFileTarget(const PdfFileTarget&) = delete;
    PdfFileTarget& operator=(const PdfFileTarget&) = delete;

    QPdfWriter& Writer() { return *m_writer; }
    const QPdfWriter& Writer() const { return *m_writer; }
    QPagedPaintDevice& Device() override;
    bool Begin(QPainter& painter, const std::string& docName) override;
    bool End(QPainter& painter) override;

  private:
    std::unique_ptr<QPdfWriter> m_writer;
};

}  // namespace pelorin
