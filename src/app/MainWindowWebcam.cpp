// The main window's webcam buttons: "Cam" shows the live picture over the
// preview (a right-click chooses the camera and its size), "capture" adds the
// current frame as a view.
#include <algorithm>

#include <QLabel>
#include <QListWidget>

#include "DialogBuilder.h"
#include "MainWindow.h"
#include "MainWindowControls.h"
#include "PreviewWidget.h"
#include "WebcamPanel.h"

namespace pelorin {

void MainWindow::ConnectWebcam() {
    m_webcam = std::make_unique<WebcamPanel>(m_preview);
    connect(m_webcam.get(), &WebcamPanel::CameraLost, this, [this] { WebcamOff(); });
    m_webcam->OfferChoiceOn(Control(main_ctl::kWebcamStart));
}

void MainWindow::OnWebcamStart() {
    if (!m_webcam->Start())
        return;
    m_viewMode = 2;
    FindControlAs<QLabel>(*m_canvas, main_ctl::kWebcamState)->setText(QStringLiteral("ON"));
}

void MainWindow::OnWebcamCapture() {
    const std::string path = WebcamPanel::FramePath(m_project.viewCount, [&](const std::string& p) {
        return std::any_of(m_project.views.begin(), m_project.views.end(),
                           [&](const ViewEntry& view) { return view.path == p; });
    });
    if (!m_webcam->SaveFrame(path))
        return;
    if (m_project.AddView(path, path) == 0)
        AppendListEntry(path);
    m_webcam->Show();
}

void MainWindow::WebcamOff() {
    const bool wasLive = m_viewMode == 2;
    m_viewMode = 0;
    if (wasLive) {
        FindControlAs<QLabel>(*m_canvas, main_ctl::kWebcamState)->setText(QStringLiteral("OFF"));
        m_webcam->Stop();
    }
    RedrawPreview(-1);
}

}  // namespace pelorin
