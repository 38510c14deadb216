// "Calculate" renders the scene once per view across the viewing angle and
// saves every frame as a BMP file, then writes the project that lists them;
// "OK" ends the composer so that the main window loads that project.
#include <QApplication>
#include <QLabel>
#include <QSlider>

#include "AtomicFile.h"
#include "ComposerControls.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "ViewExport.h"
#include "ViewProject.h"
#include "WorkFolder.h"

namespace pelorin {

std::string ComposerWindow::ProjectPath() {
    const std::string folder = WorkFolder();
    return folder.empty() ? std::string() : folder + "/" + kViewProjectName;
}

void ComposerWindow::OnCalculate() {
    Calculate();
}

bool ComposerWindow::Calculate() {
    const std::optional<std::string> base = CurrentDesktop().SaveFile(this, "", "");
    if (!base)
        return false;
    // The project is written whole at the end, so that an interrupted run never
    // leaves a half file for "OK" to load; the folder must take it before any
    // view is rendered.
    const std::string projectPath = ProjectPath();
    std::unique_ptr<AtomicFileWriter> writer;
    if (!projectPath.empty())
        writer = std::make_unique<AtomicFileWriter>(projectPath);
    if (!writer || !writer->Ok()) {
        CurrentDesktop().Message(this, "Unable to create file");
        return false;
    }

    // The views are rendered without any other input; their progress shows
    // under the view and the window keeps painting.
    QLabel progress(this);
    progress.setObjectName(QStringLiteral("calculate_progress"));
    progress.setAutoFillBackground(true);
    const QRect view = m_view->geometry();
    progress.setGeometry(view.left(), view.bottom() + 2, view.width() / 3, 14);
    progress.show();
    setEnabled(false);

    const int n = m_imageCount;
    std::vector<ViewProjectEntry> views;
    m_view->Port().SetViewMode(VIEW_3D);
    for (int i = 0; i < n; ++i) {
        progress.setText(QStringLiteral("view %1 of %2").arg(i + 1).arg(n));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_view->Port().SetPreviewPosition(ViewPreviewPosition(i, n));
        SetSequenceFrame(i);
        Render();
        ViewProjectEntry exported;
        exported.path = ViewFileName(*base, i);
        // A view that cannot be saved is reported by the picture writer; the
        // project still names it.
        m_view->Port().SaveScreen(exported.path);
        if (m_cameraChoice == 1)
            exported.fixedX = TravelFixedX(m_view->Port().travelScale, m_view->PreviewPosition(),
                                           m_viewWidth, m_view->Port().fixedPointDistance);
        views.push_back(std::move(exported));
    }

    // Back to the preview camera, and to the sequence frame the slider shows.
    const int slider = FindControlAs<QSlider>(*this, composer_ctl::kPreviewPosition)->value();
    const PreviewStop stop = PreviewStopForSlider(slider, m_sequenceMode, m_imageCount);
    if (stop.frame >= 0 && n > 0) {
        SetSequenceFrame(stop.frame);
        m_shownFrame = stop.frame;
    }
    m_view->Port().SetPreviewPosition(stop.position);
    m_viewMode = VIEW_3D;
    Render();
    setEnabled(true);

    const std::string text = ComposeViewProject(views);
    writer->Write(text.data(), text.size());
    if (!writer->Commit()) {
        CurrentDesktop().Message(this, "Unable to create file");
        return false;
    }
    m_calculated = true;
    return true;
}

void ComposerWindow::OnOk() {
    ReleaseWebcam();
    accept();
}

}  // namespace pelorin
