#include "ViewportWidget.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace pelorin {

ViewportWidget::ViewportWidget(LayerList* layers, QWidget* parent) : QOpenGLWidget(parent) {
    // The view draws with the fixed-function pipeline and relies on a deep
    // depth buffer.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    m_viewport = std::make_unique<Viewport>(this, static_cast<float>(width()),
                                            static_cast<float>(height()), layers);
}

ViewportWidget::~ViewportWidget() {
    // Textures and lists go with the context: make it current while the
    // viewport lets go of them.
    makeCurrent();
    m_viewport.reset();
    doneCurrent();
}

std::string ViewportWidget::MakeCurrent() {
    if (!context() || !context()->isValid())
        return "Unable to create opengl context";
    makeCurrent();
    if (QOpenGLContext::currentContext() != context())
        return "Unable to link opengl context to the device context";
    return {};
}

void ViewportWidget::Present() {
    update();
}

// The viewport works in the widget's own pixels, the ones its mouse events
// come in; with display scaling the frame buffer has more, which only the
// viewport's frame buffer calls see.
void ViewportWidget::initializeGL() {
    m_viewport->SetSize(static_cast<float>(width()), static_cast<float>(height()));
    m_viewport->SetDevicePixelRatio(static_cast<float>(devicePixelRatioF()));
    m_viewport->CreateContext();
}

void ViewportWidget::resizeGL(int, int) {
    m_viewport->SetSize(static_cast<float>(width()), static_cast<float>(height()));
    m_viewport->SetDevicePixelRatio(static_cast<float>(devicePixelRatioF()));
}

void ViewportWidget::paintGL() {
    // While the views are rendered offscreen the window keeps its last frame.
    if (!m_viewport->Offscreen())
        m_viewport->DrawFrame();
}

}  // namespace pelorin
