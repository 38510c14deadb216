#pragma once
// The composer's view over control 1057: the viewport's OpenGL widget, with
// what the window asks of it besides the viewport's own operations (reached
// through Port()): its texel tools, the ground picture last loaded, and the
// frame as shown.
#include <QImage>
#include <string>

#include "LayerList.h"
#include "ViewportWidget.h"

namespace pelorin {

class ComposerView : public ViewportWidget {
  public:
    ComposerView(LayerList& layers, QWidget* parent);

    Viewport& Port() { return View(); }
    TexelTools& Tools() { return View().tools; }
    int Mode() { return View().viewMode; }
    float PreviewPosition() { return View().previewPosition; }

    // Draws the frame of the current mode now.
    void Render() { View().Render(); }

    // The ground picture last loaded; empty when none was.
    bool LoadGroundTexture(const std::string& path);
    const std::string& GroundPath() const { return m_groundPath; }
    // No ground picture, the ground off.
    void ClearGround();

    // The frame as shown.
    QImage Frame();

  protected:
    void initializeGL() override;

  private:
    std::string m_groundPath;
};

}  // namespace pelorin
