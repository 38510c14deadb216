#pragma once
// The composer's view over control 1057: what the window asks of the viewport
// (view modes, camera settings, textures, texel tools, picking and dragging,
// the 3D text font, frames saved as BMP), in one place. The flat image view is
// drawn here from the scene's texels; the plan and the perspective view are
// the OpenGL viewport's.
#include <QImage>
#include <QWidget>
#include <string>

#include "LayerList.h"
#include "TexelTools.h"

namespace pelorin {

enum ViewMode {
    VIEW_IMAGE = 0,
    VIEW_2D = 1,
    VIEW_3D = 2,
    VIEW_WEBCAM = 3,
};

class ComposerView : public QWidget {
    Q_OBJECT
  public:
    ComposerView(LayerList& layers, QWidget* parent);
    ~ComposerView() override;

    // The texel tools (brush, eyedropper, selection, fills, undo) and the
    // image view's zoom and pan.
    TexelTools& Tools() { return m_tools; }

    void SetViewMode(int mode);
    int Mode() const { return m_mode; }
    // Draws the frame of the current mode now.
    void Render();

    // The layer shown in the image view; -1 none.
    void SelectLayer(int index);
    int CurrentLayer() const { return m_tools.currentLayer; }
    // The layer highlighted in the plan.
    int pickedBar = -1;

    // Camera and view settings.
    void SetBackgroundColour(Rgb colour);
    Rgb BackgroundColour() const { return m_background; }
    void SetPreviewPosition(float sliderPosition);
    float PreviewPosition() const { return m_previewPosition; }  // camera parameter -5..5
    void SetCameraHeight(int sliderPosition);
    void SetCameraMode(int fixedPoint);
    void SetViewAngle(float degrees);
    void SetTravelScale(int sliderPosition);
    float TravelScale() const { return m_travelScale; }
    int fixedPointDistance = 100;
    int groundSize = 1;
    int groundCount = 1;
    bool groundEnabled = false;
    bool LoadGroundTexture(const std::string& path);
    const std::string& GroundPath() const { return m_groundPath; }

    // Textures of layers (made from the texels with the layer's own
    // brightness and contrast) and of the selection mask.
    void CreateLayerTexture(int index);
    void UploadLayerTexture(int index);
    void UploadMask();

    // 3D text.
    void BuildFont(const std::string& face, int depth);
    void ChangeTextDepth(int delta);
    void SetFontFace(const std::string& face);
    void SetFontStyle(bool bold, bool italic, bool underline);
    int TextDepth() const { return m_textDepth; }

    // Plan picking and dragging; (x, y) in view pixels, y downwards.
    void SetMousePosition(int x, int y);
    void SetPickPosition(int x, int y);
    void PickInPreview();
    void PickLayerHandle();
    void PickLayerBar();
    void PickHeightHandle();
    void PickSequenceMarker();
    void PickFixedPoint();
    void ToggleHandleMode();
    void DragPicked(int dx, int dy);
    void DragPickedVertical(int dx, int dy);
    void DragHandleScale(int x);
    void DragHandleRotate(int dy);

    // The frame as shown, 24-bit, written as a BMP file; false when it could
    // not be written.
    bool SaveScreen(const std::string& path);
    // The frame as shown.
    QImage Frame();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintImageView(QPainter& p);

    LayerList& m_layers;
    TexelTools m_tools;
    int m_mode = VIEW_2D;
    Rgb m_background{128, 128, 128};
    float m_previewPosition = 0.0f;
    float m_cameraHeight = 0.0f;
    int m_orbitMode = 1;
    float m_viewAngle = 10.0f;
    float m_travelScale = 1.0f;
    std::string m_groundPath;
    std::string m_fontFace = "Arial";
    int m_textDepth = 30;
    bool m_bold = false, m_italic = false, m_underline = false;
    int m_pointerX = 0, m_pointerY = 0;
};

}  // namespace pelorin
