#pragma once
// Rendering the views of a lenticular print from the scene: N frames from
// camera positions stepping across the viewing angle, drawn offscreen at the
// size the print needs, each read back and saved as "<base><i>.bmp", with the
// place of the fixed point in each view so that the main window can align
// them on it.
#include <functional>
#include <string>
#include <vector>

namespace pelorin {

class Viewport;

// The main window's preview, in whose pixels a project's fixed points count:
// a view is fitted whole into it.
inline constexpr int kFixedPointBoxWidth = 470;
inline constexpr int kFixedPointBoxHeight = 380;

// The views' size that gives a print of widthCm x heightCm 300 pixels per inch
// along both sides, with the proportions of the composer's view (so that the
// views show what the view shows): the side that needs more pixels sets the
// scale. Never more than maxSide pixels a side (the proportions kept).
struct ViewPixels {
    int width = 0;
    int height = 0;
};
ViewPixels ViewSizeForPrint(float widthCm, float heightCm, int viewWidth, int viewHeight,
                            int maxSide);

struct ExportedView {
    std::string path;
    float cameraParameter = 0;  // 10 i / N - 5
    int fixedX = 0;             // the view's fixed point x (0 when it stays put)
    bool saved = false;
};

// The camera parameter c of view i of n: 10 i / n - 5, as the preview slider
// position 100 i / n gives it.
float CameraParameterOf(int i, int n);

// A fixed point drawn at view pixel x of a width x height view, as a fixed_x of
// the project: its distance from the view's centre line in preview pixels,
// rounded to the nearest. Views whose fixed points are drawn at the same scene
// point then line up on it to within a preview pixel.
int FixedPointPreviewX(double viewX, int width, int height);

struct ViewRenderRequest {
    std::string base;           // the files are base + i + ".bmp"
    int count = 0;              // N
    int width = 0, height = 0;  // the views' size in pixels
    float previewSlider = 50;   // the camera the view shows afterwards (0..100)
};

struct RenderedViews {
    // False when the context has no frame buffer of the asked size: nothing
    // was rendered.
    bool rendered = false;
    std::vector<ExportedView> views;
};

// Renders views 0 .. n-1 in VIEW_3D into an offscreen buffer of the asked
// size: the camera at parameter 10 i / n - 5, every sequence layer at its image
// i, the frame saved as base + i + ".bmp". Afterwards the view is back at its
// own size, with the camera at previewSlider. A view whose file cannot be
// written is reported by the image layer and listed as not saved. progress is
// told (i, n) before view i is drawn.
RenderedViews RenderViews(Viewport& viewport, const ViewRenderRequest& request,
                          const std::function<void(int, int)>& progress = {});

}  // namespace pelorin
