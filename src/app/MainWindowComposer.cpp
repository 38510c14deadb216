// The main window's "3D" button: the composer builds a scene and renders its
// views; when it ends with "OK" the project it wrote is loaded as "Charger"
// loads one, then removed (the views stay on disk).
#include <QFile>

#include "ComposerWindow.h"
#include "MainWindow.h"

namespace pelorin {

void MainWindow::OnComposer() {
    if (m_project.mode != kModeLoading)
        return;
    ClearViews();
    RedrawPreview(m_currentView);
    bool accepted = false;
    {
        ComposerWindow composer(this, m_project);
        accepted = composer.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    repaint();
    const std::string path = ComposerWindow::ProjectPath();
    if (path.empty() || !QFile::exists(QString::fromStdString(path)))
        return;
    LoadProjectFrom(path);
    QFile::remove(QString::fromStdString(path));
}

}  // namespace pelorin
