#pragma once
// Starting and ending a printed document, with the messages the user sees when
// the printer refuses. Shared by the picture print and the lens test page.
#include <QPainter>
#include <string>

class QPrinter;
class QWidget;

namespace pelorin {

// Starts the document named docName and its first page on printer. On
// failure the user is told ("Printer wouldn't initalize" or "Could not start
// page", owner as their owner), a started document is aborted and false is
// returned.
bool BeginPrintJob(QPrinter& printer, QPainter& painter, const std::string& docName,
                   QWidget* owner);

// Ends the page and the document; false when the printer reports an error.
bool EndPrintJob(QPrinter& printer, QPainter& painter);

}  // namespace pelorin
