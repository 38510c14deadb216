// The composer's webcam: "web" shows the live picture over the view (a
// right-click chooses the camera and its size), "clic" saves the current
// frame into the work folder and adds it as a layer.
#include <QAbstractButton>
#include <QListWidget>

#include "ComposerControls.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "DialogBuilder.h"
#include "WebcamPanel.h"

namespace pelorin {

void ComposerWindow::ConnectWebcam() {
    connect(FindControlAs<QAbstractButton>(*this, composer_ctl::kWebcamShow),
            &QAbstractButton::clicked, this, [this] { OnWebcamShow(); });
    connect(FindControlAs<QAbstractButton>(*this, composer_ctl::kWebcamGrab),
            &QAbstractButton::clicked, this, [this] { OnWebcamGrab(); });
    // The camera is taken only once the user asks for it, not when the
    // composer opens.
    m_webcam = std::make_unique<WebcamPanel>(m_view);
    connect(m_webcam.get(), &WebcamPanel::CameraLost, this, [this] { LeaveWebcamView(); });
    m_webcam->OfferChoiceOn(Control(composer_ctl::kWebcamShow));
}

void ComposerWindow::OnWebcamShow() {
    if (!m_webcam->Started() && !m_webcam->Start())
        return;
    m_webcam->Show();
    m_viewMode = VIEW_WEBCAM;
    m_view->Port().SetViewMode(VIEW_WEBCAM);
    Render();
}

void ComposerWindow::LeaveWebcamView() {
    m_webcam->Hide();
    m_viewMode = VIEW_IMAGE;
    m_view->Port().SetViewMode(VIEW_IMAGE);
    Render();
}

void ComposerWindow::OnWebcamGrab() {
    const std::string path = WebcamPanel::FramePath(m_layers.Count(), [&](const std::string& p) {
        for (int i = 0; i < m_layers.Count(); ++i)
            if (m_layers.GetLayer(i)->name == p)
                return true;
        return false;
    });
    if (!m_webcam->SaveFrame(path))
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
    m_webcam->Stop();
}

}  // namespace pelorin
