// The main window's preview: redrawing it, and the pointer on it (fixed
// points in "Points fixes", the zone drag in "Selection zone"). Pointer
// positions are the preview's own pixels, the space of the fixed points and
// of the zone.
#include <QPainter>

#include "MainWindow.h"
#include "PreviewWidget.h"
#include "VisualGUI.h"

namespace pelorin {

void MainWindow::RedrawPreview(int index) {
    QImage& surface = m_preview->Surface();
    if (m_project.viewCount == 0) {
        QPainter p(&surface);
        p.fillRect(surface.rect(), Qt::black);
        // Unscaled from the top-left corner; the picture is a little larger
        // than the preview.
        p.drawImage(0, 0, m_startPicture);
    } else if (m_project.mode == kModePrint) {
        QPainter p(&surface);
        p.fillRect(surface.rect(), Qt::black);
        CVisualGUI(m_project.resultPreview).Show(p);
    } else {
        // index -1 draws the view drawn last again, without recomputing it.
        if (index >= 0) {
            m_boundView = index;
            m_project.DisplayOf(index);
        }
        QPainter p(&surface);
        p.fillRect(surface.rect(), Qt::black);
        if (const ViewEntry* view = m_project.GetView(m_boundView)) {
            CVisualGUI(view->displayImage).Show(p);
        }
        p.end();
        if (m_project.mode == kModeZone)
            DrawZoneOutline(surface);
    }
    m_preview->Present();
}

void MainWindow::DrawZoneOutline(QImage& surface) const {
    const int x0 = m_project.sub[0], y0 = m_project.sub[1];
    const int x1 = m_project.sub[2], y1 = m_project.sub[3];
    QPainter p(&surface);
    // One pixel wide, both ends of every line drawn, no smoothing.
    auto outline = [&p](int left, int top, int right, int bottom, const QColor& colour) {
        p.setPen(QPen(colour, 0));
        p.drawLine(left, top, left, bottom);
        p.drawLine(left, bottom, right, bottom);
        p.drawLine(right, bottom, right, top);
        p.drawLine(right, top, left, top);
    };
    outline(x0, y0, x1, y1, Qt::black);
    outline(x0 - 1, y0 - 1, x1 + 1, y1 + 1, QColor(255, 255, 0));
}

void MainWindow::OnPreviewPress(QPoint pos) {
    if (m_viewMode != 0)
        return;
    if (m_project.mode == kModeFixedPoints) {
        m_project.SetFixedPoint(m_currentView, pos.x(), pos.y());
    } else if (m_project.mode == kModeZone) {
        m_zoneDrag = true;
        m_project.SetZoneStart(pos.x(), pos.y());
        m_project.SetZoneEnd(pos.x(), pos.y());
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnPreviewMove(QPoint pos) {
    if (m_viewMode != 0 || !m_zoneDrag)
        return;
    if (m_project.mode == kModeZone) {
        const int x0 = m_project.sub[0], y0 = m_project.sub[1];
        double w = pos.x() - x0;
        double h = pos.y() - y0;
        const double W = m_settings.printWidthCm;
        const double H = m_settings.printHeightCm;
        if (w > 0 && h > 0) {
            if (m_settings.fixedWidth && m_settings.fixedHeight) {
                // The zone keeps the print's proportions: the largest such
                // zone inside the dragged rectangle.
                if (w / h * H > W) {
                    w = h * W / H;
                } else {
                    h = w * H / W;
                }
            } else if (m_settings.fixedWidth) {
                m_settings.printHeightCm = static_cast<float>(h * W / w);
            } else if (m_settings.fixedHeight) {
                m_settings.printWidthCm = static_cast<float>(w * H / h);
            }
        }
        m_project.SetZoneEnd(static_cast<int>(x0 + w), static_cast<int>(y0 + h));
        RedrawPreview(m_currentView);
    }
    WriteControls();
}

void MainWindow::OnPreviewRelease() {
    m_zoneDrag = false;
}

}  // namespace pelorin
