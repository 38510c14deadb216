/*
 * Wraps the viewport widget for the composer. It tracks the mouse even while no button is held,
 * and it records the ground picture's path only once the viewport has accepted that picture.
 */
#include "ComposerView.h"

namespace pelorin {

ComposerView::ComposerView(LayerList& layers, QWidget* parent) : ViewportWidget(&layers, parent) {
    setMouseTracking(true);
}

bool ComposerView::LoadGroundTexture(const std::string& path) {
    if (!View().LoadGroundTexture(path))
        return false;
    m_groundPath = path;
    return true;
}

void ComposerView::ClearGround() {
    View().ClearGround();
    m_groundPath.clear();
}

QImage ComposerView::Frame() {
    return grabFramebuffer().convertToFormat(QImage::Format_RGB888);
}

void ComposerView::initializeGL() {
    ViewportWidget::initializeGL();
    if (!View().HasContext())
        return;
    // What the window set up before the widget had its context goes up now.
    Viewport& port = View();
    // The font is built again from the face and depth the port last recorded.
    port.BuildFont(port.fontFace, port.textDepth);
    for (int i = 0; port.layers && i < port.layers->Count(); ++i)
        port.CreateLayerTexture(i);
}

}  // namespace pelorin
