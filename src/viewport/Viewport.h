#pragma once
// The composer's OpenGL view of the scene: the flat image view where texels
// are edited, the top plan where layers, handles and the fixed point are picked
// and dragged (with a small 3D preview), and the perspective view from the
// camera that becomes the printed views.
//
// The viewport draws into the OpenGL context of its RenderSurface (a window's
// or an offscreen frame buffer) with the fixed-function pipeline of the
// compatibility profile. It reads and changes the composer's LayerList (not
// owned) by layer index. Everything runs on the thread that owns the context.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameBuffer.h"
#include "LayerList.h"
#include "OutlineFont.h"
#include "PlanGeometry.h"
#include "RenderSurface.h"
#include "SceneLayer.h"
#include "TexelTools.h"

namespace pelorin {

enum ViewMode : int {
    VIEW_IMAGE = 0,   // the current layer's texels flat, for editing
    VIEW_2D = 1,      // the top plan and a small 3D preview
    VIEW_3D = 2,      // the scene in perspective over the whole view
    VIEW_WEBCAM = 3,  // nothing is drawn: the webcam preview covers the view
};

// The composer's view in pixels (its picture control of 420 x 310 dialog units).
inline constexpr int kComposerViewWidth = 619;
inline constexpr int kComposerViewHeight = 490;

// Fixed texture names of the ground and of the selection mask.
inline constexpr unsigned kGroundTexture = 1000;
inline constexpr unsigned kSelectionMaskTexture = 1002;

// The corner rectangle of the small 3D preview of VIEW_2D, from the bottom left.
inline constexpr int kPreviewLeft = 350;
inline constexpr int kPreviewBottom = 150;

class Viewport {
  public:
    // surface: where the frames go (not owned; may be null, then no context
    // can be made). width, height: the view in pixels.
    Viewport(RenderSurface* surface, float width, float height, LayerList* layers);
    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    // Makes the surface's context current and sets the drawing state; creates
    // the fixed texture names and uploads the cleared selection mask. False
    // after showing the surface's message ("Unable to get DC", ...); the
    // viewport then draws nothing.
    bool CreateContext();
    bool HasContext() const { return m_contextReady; }

    void SetViewMode(int mode) { viewMode = mode; }
    // Draws one frame for viewMode and hands it to the surface; returns 1.
    int Render();
    // The frame alone, into the current context (a widget's paint handler).
    void DrawFrame();
    // The projection step every pass starts with; pushes the model-view matrix.
    void BeginProjection(bool perspective, bool pick, int x, int y, int w, int h);
    // The view was resized (a window's resize). Sizes, pointer positions and
    // every coordinate the viewport is given are view pixels; ratio is the
    // device pixels per view pixel of the surface (the desktop's display
    // scaling), which only the frame buffer sees.
    void SetSize(float w, float h);
    void SetDevicePixelRatio(float ratio);
    float DevicePixelRatio() const { return m_pixelRatio; }

    // From BeginOffscreen to EndOffscreen the frames go to a frame buffer of
    // w x h pixels in the viewport's context, and the view is that size (one
    // device pixel per view pixel); then the view is back at its own size. The
    // textures stay where they are. False (and nothing changes) when the
    // context has no frame buffer that large.
    bool BeginOffscreen(int w, int h);
    void EndOffscreen();
    bool Offscreen() const { return m_offscreen != nullptr; }

    // Where the fixed point (the vertical line through plan (220, d)) is
    // drawn in the perspective view of the current camera: view pixels from
    // the left edge, through the same projection as the frame. False without
    // a context.
    bool FixedPointViewX(double& x);

    void SelectLayer(int index) { tools.currentLayer = index; }
    int CurrentLayer() const { return tools.currentLayer; }
    // Bytes; each stored as byte / 256. Renders.
    void SetBackgroundColour(int r, int g, int b);
    // v: the preview slider 0..100; previewPosition = v x 0.1 - 5.
    void SetPreviewPosition(float v);
    // v: the height slider; cameraHeight = v x 0.2 - 5.
    void SetCameraHeight(float v);
    // true: orbit about the fixed point; false: travel sideways.
    void SetCameraMode(bool fixedPoint) { orbitMode = fixedPoint ? 1 : 0; }
    void SetViewAngle(float degrees) { viewAngle = degrees; }
    // v: the scale slider; travelScale = v x 5 x 0.01 + 1.
    void SetTravelScale(int v);
    // The pointer in view pixels, y counted from the top (left button down).
    void SetPickPosition(int x, int y);
    // The pointer as the view widget reports it, in view pixels with y counted
    // from the top (every move). Kept the same way as the pick position, so a
    // pick made after a move picks under the pointer.
    void SetMousePosition(int x, int y);
    // True when view point (x, y from the top) lies inside the small preview.
    bool InPreview(int x, int y) const;

    // Plan picks at the pick position (see the table of each): they set or
    // clear the picked indices and render.
    void PickLayerBar();
    void PickLayerHandle();
    void PickHeightHandle();
    void PickSequenceMarker();
    void PickFixedPoint();
    // The nearest layer under the pointer in the small preview becomes
    // pickedHeightHandle. Does not render.
    void PickInPreview();
    void ToggleHandleMode();

    // dx: pointer x - previous x; dy: previous y - pointer y (upwards positive).
    void DragPicked(float dx, float dy);
    void DragPickedVertical(float dx, float dy);
    void DragHandleScale(float x);
    void DragHandleRotate(float dy);

    // Textures. CreateLayerTexture makes an image layer's texture (a clone
    // shares its source's unless their looks differ); UploadLayerTexture sends
    // the layer's texels again, with its look, and renders.
    void CreateLayerTexture(int index);
    // Deletes those of the given texture names that no layer uses any more
    // (after layers were removed).
    void ReleaseUnusedTextures(const std::vector<unsigned>& names);
    int UploadLayerTexture(int index);
    // The upload alone, without rendering (several layers changed at once).
    void UploadLayerTexels(int index);
    // Loads the ground picture (512 x 512) as texture 1000; on failure the
    // previous ground picture is uploaded again.
    bool LoadGroundTexture(const std::string& path);
    // No ground picture any more, and the ground off (a scene without one).
    void ClearGround();
    void ClearSelection() { tools.ClearSelection(); }
    void UploadSelectionMask();
    // Shows image i of every sequence layer and uploads the changed ones.
    void ShowSequenceFrame(int frame);

    // Text font (character codes 0..127).
    void BuildFont(const std::string& face, int depth);
    void ChangeTextDepth(float delta);
    void SetFontFace(const std::string& face);
    void SetFontStyle(bool bold, bool italic, bool underline);

    // The current frame as a 24-bit picture, top row first, written as BMP.
    bool SaveScreen(const std::string& path);
    // The same picture in memory (empty when there is no context).
    bool ReadScreen(CStdImage& picture);

    // Texel tools on the layers (Part of the image view); each uploads what it
    // changed. Points (x, y) are pixels of the 512 x 512 square centred in
    // the view, from its top left corner.
    void PaintAt(int x, int y, int w, int h, Rgb colour, int mode);
    bool PickColourAt(int x, int y, Rgb& colour);
    void PanImage(float dx, float dy) { tools.PanImage(dx, dy); }
    // The mouse wheel's zoom; never below 0.05.
    void SetImageZoom(float zoom);
    void SetSelectionTolerance(int tr, int tg, int tb, int index) {
        tools.SetSelectionTolerance(tr, tg, tb, index);
    }
    void SelectByColour(int index);
    void InvertSelection(int index);
    void FillSelection(int index, const Rgba& rgba);
    void MirrorLayer(int index);
    void RotateLayer(int index);
    void SetTransparency(int index, int v);
    void SetBrightness(int index, float v);
    void SetContrast(int index, float v);
    float GetBrightness(int index) const { return tools.GetBrightness(index); }
    float GetContrast(int index) const { return tools.GetContrast(index); }
    int GetTransparency(int index) const { return tools.GetTransparency(index); }
    void SaveUndo(int index) { tools.SaveUndo(index); }
    // The last kept texel change of any layer undone and uploaded; the
    // index of that layer, -1 when there was none.
    int Undo();
    bool ReloadLayer(int index);
    bool SaveLayerImage(int index, const std::string& path);

    // How many 512 x 512 pictures went to the graphics card so far.
    long TextureUploads() const { return m_textureUploads; }

    // The camera as the plan shows it.
    PlanCamera Camera() const;
    // The layers as the plan shows them.
    std::vector<PlanLayer> PlanLayers() const;

    // Fields, with their defaults.
    std::array<int32_t, 4> viewportRect{};
    std::array<uint32_t, 512> selectBuffer{};
    float width;
    float height;
    float previewPosition = 0.0f;  // -5 .. 5
    float cameraHeight = 0.0f;
    static constexpr float depthScale = -10.0f;
    LayerList* layers;
    float travelScale = 1.0f;
    int viewMode = VIEW_2D;
    unsigned fontListBase = 0;
    int pickedBar = -1;
    int pickedHandle = -1;
    int pickedHeightHandle = -1;
    int pickedSequenceMarker = -1;
    int pickedFixedPoint = -1;
    int pointerX = 0;  // view pixels from the left
    int pointerY = 0;  // view pixels from the top
    std::array<float, 3> backgroundColour{0.5f, 0.5f, 0.5f};
    int fixedPointDistance = 100;
    int orbitMode = 1;
    float viewAngle = 10.0f;

    // The ground: its picture, size and tiling.
    SceneLayer groundLayer;
    float groundSize = 1.0f;
    float groundCount = 10.0f;
    bool groundEnabled = false;

    // Text font settings.
    std::string fontFace = "Arial";
    int textDepth = 30;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;

    // The image view (currentLayer, zoom, pan), the brush, the selection mask
    // and the undo buffer.
    TexelTools tools;

  private:
    // Passes.
    void DrawScenePass();
    void DrawPlanPass();
    void DrawImagePass();
    void ApplyCameraTransform() const;
    void UndoCameraTransform() const;
    // One layer's part of a scene pass: 0 image quads, 1 text; sequence
    // backdrops in both.
    void DrawLayerPass(int index, int pass) const;
    void DrawImageQuad(const SceneLayer& layer) const;
    void DrawText(const SceneLayer& layer) const;
    void DrawSequenceBackdrop(const SceneLayer& layer) const;
    void DrawGround() const;
    void DrawLayerFlat(const SceneLayer& layer) const;
    void DrawThumbnail();
    // Plan pick of one kind, at the pick position.
    int PlanPickAt(PlanPick kind) const;
    PickBox PickBoxAtPointer() const;
    bool MakeCurrent();
    // Every upload of texels to the bound texture goes through here.
    void SendTexels(const TexelPicture& texels, bool create);
    // The texels as the look shows them, to the bound texture.
    void SendLook(const TexelPicture& texels, const LayerLook& look, bool create);
    // Clones whose look differs from their shared texture's get (or
    // refresh) a texture of their own; run before every frame and pick.
    void PrepareCloneTextures();
    // The texture a layer is drawn with.
    unsigned TextureFor(const SceneLayer& layer) const;
    // Sends the ground layer's texels as texture 1000.
    void LoadGroundPicture();

    RenderSurface* m_surface;
    bool m_contextReady = false;
    float m_pixelRatio = 1.0f;
    // While rendering offscreen: the frame buffer, and the view's own size and
    // ratio to come back to.
    std::unique_ptr<FrameBuffer> m_offscreen;
    float m_ownWidth = 0, m_ownHeight = 0, m_ownRatio = 1.0f;
    // Scratch picture for uploads with brightness or contrast.
    TexelPicture m_uploadScratch;
    long m_textureUploads = 0;
};

}  // namespace pelorin
