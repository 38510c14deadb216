// "Calculate" renders the scene once per view across the viewing angle and
// saves every frame as a BMP file, then writes the project that lists them;
// "OK" ends the composer so that the main window loads that project.
#include <unistd.h>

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

namespace {

// The folder the views go to exists and takes new files.
bool FolderTakesFiles(const std::string& base) {
    const size_t slash = base.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : base.substr(0, slash + 1);
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool ComposerWindow::Calculate() {
    if (!CheckRenderFields())
        return false;
    const std::optional<std::string> base = CurrentDesktop().SaveFile(this, "", "");
    if (!base)
        return false;
    // The project is written whole at the end, so that an interrupted run never
    // leaves a half file for "OK" to load; the folders must take the project
    // and the views before any view is rendered.
    const std::string projectPath = ProjectPath();
    std::unique_ptr<AtomicFileWriter> writer;
    if (!projectPath.empty())
        writer = std::make_unique<AtomicFileWriter>(projectPath);
    if (!writer || !writer->Ok() || !FolderTakesFiles(*base)) {
        CurrentDesktop().Message(this, "Unable to create file");
        return false;
    }
    // What this window rendered before is not what "OK" hands over once a new
    // run has started.
    m_calculated = false;

    // The views are rendered without any other input; their progress shows
    // under the view and the window keeps painting.
    QLabel progress(this);
    progress.setObjectName(QStringLiteral("calculate_progress"));
    progress.setAutoFillBackground(true);
    const QRect view = m_view->geometry();
    progress.setGeometry(view.left(), view.bottom() + 2, view.width() / 3, 14);
    progress.show();
    setEnabled(false);

    ViewRenderRequest request;
    request.base = *base;
    request.count = m_imageCount;
    request.width = m_renderSize.width;
    request.height = m_renderSize.height;
    // Back to the preview camera afterwards, and to the sequence frame the
    // slider shows.
    const int slider = FindControlAs<QSlider>(*this, composer_ctl::kPreviewPosition)->value();
    const PreviewStop stop = PreviewStopForSlider(slider, m_sequenceMode, m_imageCount);
    request.previewSlider = stop.position;
    const RenderedViews rendered = RenderViews(m_view->Port(), request, [&progress](int i, int n) {
        progress.setText(QStringLiteral("view %1 of %2").arg(i + 1).arg(n));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (stop.frame >= 0 && request.count > 0) {
        SetSequenceFrame(stop.frame);
        m_shownFrame = stop.frame;
    }
    m_viewMode = VIEW_3D;
    Render();
    setEnabled(true);
    progress.hide();

    if (!rendered.rendered && !m_view->Port().HasContext()) {
        CurrentDesktop().Message(this, "Unable to create opengl context");
        return false;
    }
    if (!rendered.rendered) {
        CurrentDesktop().Message(this, "Les vues ne peuvent pas être calculées en " +
                                           std::to_string(request.width) + " x " +
                                           std::to_string(request.height) +
                                           " pixels : choisissez une taille plus petite.");
        return false;
    }
    // A project naming views that are not there would hand the main window
    // nothing: the run fails, and "OK" loads nothing.
    std::vector<ViewProjectEntry> views;
    for (const ExportedView& v : rendered.views) {
        if (!v.saved) {
            CurrentDesktop().Message(this, "Unable to create file\n" + v.path);
            return false;
        }
        views.push_back({v.path, v.fixedX});
    }

    const std::string text = ComposeViewProject(views, m_printWidthCm, m_printHeightCm);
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
