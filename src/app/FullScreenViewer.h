#pragma once
// The full-screen viewer (dialog 152): one view of the main project at a time,
// fitted to the whole screen, without a frame. A right click steps to the next
// view (from the last back to the first); a double click or Escape closes it.
#include <QDialog>
#include <string>

#include "PrintProject.h"

namespace pelorin {

class FullScreenViewer : public QDialog {
    Q_OBJECT
  public:
    // Ids of the layout and of its one control, the area the view is drawn into.
    static constexpr int kLayout = 152;
    static constexpr int kPicture = 1049;

    // Bound to the main window's project, where the views come from.
    FullScreenViewer(PrintProject& source, QWidget* parent = nullptr);

    // Shows the view at index modally over the whole screen; returns the
    // dialog's result. The viewer's copy of the view is released afterwards.
    int Open(int index);

    // The view on show: its index in the main project and the viewer's own
    // project holding it fitted to the screen.
    int Index() const { return m_index; }
    const PrintProject& Project() const { return m_project; }

    // Steps to the next view of the main project, wrapping to the first.
    void ShowNextView();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LoadView();

    PrintProject& m_source;
    PrintProject m_project;
    int m_index = 0;
    std::string m_path;
    QWidget* m_picture = nullptr;  // control kPicture
};

}  // namespace pelorin
