// "Lentille" in "Impression": the computed print seen through the lens sheet,
// in a window beside the main window.
#include "LensPreviewPanel.h"
#include "MainWindow.h"

namespace pelorin {

void MainWindow::OnLensPreview() {
    if (m_project.mode != kModePrint || m_project.resultImage.IsEmpty())
        return;
    if (!m_lensPanel)
        m_lensPanel = new LensPreviewPanel(this);
    m_lensPanel->SetPrint(m_project.resultImage, m_settings.flip, m_settings.lpi,
                          m_settings.printWidthCm, m_settings.printHeightCm, m_settings.marginMm,
                          m_project.viewCount);
    if (!m_lensPanel->isVisible()) {
        // Beside the main window, at the height of its preview.
        const QRect frame = frameGeometry();
        m_lensPanel->move(frame.right() + 8, frame.top());
    }
    m_lensPanel->show();
    m_lensPanel->raise();
}

}  // namespace pelorin
