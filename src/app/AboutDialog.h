#pragma once
// The about box (dialog 100): the icon, the program's name and version, OK.
#include <QDialog>

namespace pelorin {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace pelorin
