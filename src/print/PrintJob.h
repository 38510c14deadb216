#pragma once
// A printer chosen in the printer dialog as the target of a printed document,
// with the messages the user sees when the printer refuses. Shared by the
// picture print and the lens test page.
#include "PrintTarget.h"

class QPrinter;
class QWidget;

namespace pelorin {

// Messages are owned by owner (may be nullptr).
class PrinterTarget : public PrintTarget {
  public:
    PrinterTarget(QPrinter& printer, QWidget* owner) : m_printer(printer), m_owner(owner) {}

    QPagedPaintDevice& Device() override;
    bool Begin(QPainter& painter, const std::string& docName) override;
    bool End(QPainter& painter) override;

  private:
    QPrinter& m_printer;
    QWidget* m_owner;
};

}  // namespace pelorin
