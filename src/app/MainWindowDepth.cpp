// The main window's "Profondeur" button: views of a 3D print made from one
// photograph and its depth map. They are written into the work folder with a
// project naming them, which is loaded as the composer's is (the project is
// removed after, the views stay on disk), ready for "Selection zone".
#include <QFile>

#include "BusyRun.h"
#include "DepthDialog.h"
#include "MainWindow.h"
#include "UserMessages.h"
#include "WorkFolder.h"

namespace pelorin {

namespace {
// The views are profondeur0.bmp, profondeur1.bmp, ... in the work folder.
constexpr const char* kDepthViewsBase = "profondeur";
}  // namespace

void MainWindow::OnDepthViews() {
    if (m_project.mode != kModeLoading || !FinishTyping() || !ReadControls())
        return;
    DepthDialog::Print print;
    // A project of several views asks for that many; otherwise the default.
    if (m_project.viewCount >= depth::kMinViews)
        print.views = m_project.viewCount;
    print.lpi = m_settings.lpi;
    print.printWidthCm = m_settings.printWidthCm;
    DepthDialog dialog(this, print);
    if (dialog.exec() != QDialog::Accepted)
        return;
    repaint();
    const std::string folder = WorkFolder();
    if (folder.empty()) {
        ShowUserMessage("Unable to create file");
        return;
    }
    const std::string base = WorkPath(kDepthViewsBase);
    // The project keeps the window's print as it is.
    const depth::ProjectPrint projectPrint{m_settings.printWidthCm, m_settings.printHeightCm,
                                           m_settings.lpi};
    depth::DepthViewsWritten written;
    std::string error;
    bool ok = false;
    RunWhileBusy([&] {
        ok = depth::WriteDepthViews(dialog.Scene(), dialog.Plan(), base, projectPrint, written,
                                    error);
    });
    if (!ok) {
        ShowUserMessage(error);
        return;
    }
    LoadProjectFrom(written.project);
    QFile::remove(QString::fromStdString(written.project));
}

}  // namespace pelorin
