// The main window's webcam buttons: "Cam" shows the live picture over the
// preview, "capture" adds the current frame as a view.
#include <QLabel>
#include <QListWidget>

#include "DialogBuilder.h"
#include "MainWindow.h"
#include "MainWindowControls.h"
#include "WebcamHost.h"
#include "WorkFolder.h"

namespace pelorin {

void MainWindow::OnWebcamStart() {
    if (!m_webcam->Start())
        return;
    m_viewMode = 2;
    FindControlAs<QLabel>(*m_canvas, main_ctl::kWebcamState)->setText(QStringLiteral("ON"));
}

void MainWindow::OnWebcamCapture() {
    // Named after the number of views, like every grabbed frame.
    const std::string path = WorkPath("webcam" + std::to_string(m_project.viewCount) + ".bmp");
    if (!m_webcam->SaveFrame(path))
        return;
    if (m_project.AddView(path, path) == 0)
        AppendListEntry(path);
    // Saving a frame stops the live picture.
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
