#pragma once
// The about box (dialog 100): the icon, the program's name and version, OK.
#include <QDialog>

namespace pelorin {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    // Ids of the layout and of its controls.
    static constexpr int kLayout = 100;
    static constexpr int kIcon = 1001;

    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace pelorin
