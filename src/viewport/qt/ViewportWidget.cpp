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

void ViewportWidget::initializeGL() {
    const qreal ratio = devicePixelRatioF();
    m_viewport->SetSize(static_cast<float>(width() * ratio), static_cast<float>(height() * ratio));
    m_viewport->CreateContext();
}

void ViewportWidget::resizeGL(int w, int h) {
    const qreal ratio = devicePixelRatioF();
    m_viewport->SetSize(static_cast<float>(w * ratio), static_cast<float>(h * ratio));
}

void ViewportWidget::paintGL() {
    m_viewport->DrawFrame();
}

}  // namespace pelorin
