// The composer's webcam: "web" shows the live picture over the view, "clic"
// saves the current frame into the work folder and adds it as a layer.
#include <QListWidget>

#include "ComposerView.h"
#include "ComposerWindow.h"
#include "WebcamPanel.h"
#include "WebcamPreviewWidget.h"
#include "WorkFolder.h"

namespace pelorin {

void ComposerWindow::OnWebcamShow() {
    // The camera is taken only once the user asks for it, not when the
    // composer opens.
    if (!m_webcam) {
        m_webcamWidget = std::make_unique<WebcamPreviewWidget>(m_view);
        m_webcam = std::make_unique<WebcamPanel>(m_webcamWidget.get());
        m_webcam->Start();
    }
    m_webcam->Show();
    m_viewMode = VIEW_WEBCAM;
    m_view->Port().SetViewMode(VIEW_WEBCAM);
    Render();
}

void ComposerWindow::OnWebcamGrab() {
    // Frames are named after the number of layers.
    const std::string path = WorkPath("webcam" + std::to_string(m_layers.Count()) + ".bmp");
    if (!m_webcam || !m_webcam->SaveFrame(path))
        return;
    if (m_layers.AddLayer(path, path, 512, 512, LAYER_IMAGE) != 0)
        return;
    AppendEntry(path);
    m_webcam->Hide();
    m_viewMode = VIEW_IMAGE;
    m_view->Port().SetViewMode(VIEW_IMAGE);
    m_view->Port().CreateLayerTexture(m_selectedLayer);
    OnListSelection();
}

void ComposerWindow::ReleaseWebcam() {
    m_webcam.reset();
    m_webcamWidget.reset();
}

}  // namespace pelorin
