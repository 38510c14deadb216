#pragma once
// The viewport in a window: a QOpenGLWidget whose context and frame buffer the
// renderer draws into. The widget only hands the renderer its surface and its
// size; everything drawn is the Viewport's, the same as without a window.
#include <QOpenGLWidget>

#include <memory>

#include "RenderSurface.h"
#include "Viewport.h"

namespace pelorin {

class ViewportWidget : public QOpenGLWidget, public RenderSurface {
  public:
    // layers: the composer's scene (not owned).
    ViewportWidget(LayerList* layers, QWidget* parent = nullptr);
    ~ViewportWidget() override;

    Viewport& View() { return *m_viewport; }

    // RenderSurface: the widget's context and frame buffer; a frame drawn
    // outside a paint event is shown by the next one.
    std::string MakeCurrent() override;
    void Present() override;

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

  private:
    std::unique_ptr<Viewport> m_viewport;
};

}  // namespace pelorin
