// The main window's "3D" button: the composer builds a scene and renders its
// views; when it ends with "OK" after a "Calculate" the project it wrote is
// loaded as "Charger" loads one, then removed (the views stay on disk).
#include <QFile>
#include <QTimer>

#include "ComposerWindow.h"
#include "MainWindow.h"

namespace pelorin {

void MainWindow::OnComposer() {
    if (m_project.mode != kModeLoading)
        return;
    OpenComposer({});
}

void MainWindow::OpenComposer(const std::string& scenePath) {
    ClearViews();
    RedrawPreview(m_currentView);
    // Only views rendered in this session are loaded: a project left by an
    // earlier, cancelled session is not this scene's.
    bool rendered = false;
    {
        ComposerWindow composer(this, m_project);
        composer.SetPrintSize(m_settings.printWidthCm, m_settings.printHeightCm);
        // Loaded once the window shows, as its own "Charger" would be: the
        // layers' textures need the view's OpenGL context.
        if (!scenePath.empty())
            QTimer::singleShot(0, &composer,
                               [&composer, scenePath] { composer.LoadScene(scenePath); });
        rendered = composer.exec() == QDialog::Accepted && composer.Calculated();
    }
    if (!rendered)
        return;
    repaint();
    const std::string path = ComposerWindow::ProjectPath();
    if (path.empty() || !QFile::exists(QString::fromStdString(path)))
        return;
    LoadProjectFrom(path);
    // The composer's project is a passing file, not one the user named.
    m_projectPath.clear();
    QFile::remove(QString::fromStdString(path));
}

}  // namespace pelorin
