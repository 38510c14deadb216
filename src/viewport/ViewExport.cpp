/*
 * Turns a print size into view pixels, renders the N views offscreen through the Viewport and
 * converts each view's fixed point to preview pixels. RenderViews renders nothing unless
 * BeginOffscreen succeeds. After the loop it ends the offscreen render and redraws at the slider's
 * camera. Each view sets the camera and sequence frame before Render, then reads the fixed point
 * and saves the frame.
 */
#include "ViewExport.h"

#include <algorithm>
#include <cmath>

#include "BoxFit.h"
#include "Viewport.h"

namespace pelorin {

float CameraParameterOf(int i, int n) {
    // Same float steps as the slider path in RenderViews. Example: i = 3, n = 10 gives slider 30,
    // then 3 - 5 = -2.
    const float slider = 100.0f * static_cast<float>(i) / static_cast<float>(n);
    return static_cast<float>(static_cast<double>(slider) * 0.1 - 5.0);
}

ViewPixels ViewSizeForPrint(float widthCm, float heightCm, int viewWidth, int viewHeight,
                            int maxSide) {
    constexpr double kPixelsPerInch = 300.0;
    // The negated tests reject NaN sizes too, falling back to the view's own size.
    if (!(widthCm > 0) || !(heightCm > 0) || viewWidth <= 0 || viewHeight <= 0 || maxSide <= 0)
        return {viewWidth, viewHeight};
    // The small allowance keeps a size that is a whole number of pixels (up
    // to float noise) from growing by one.
    const double needW = std::ceil(widthCm / 2.54 * kPixelsPerInch - 1e-6);
    const double needH = std::ceil(heightCm / 2.54 * kPixelsPerInch - 1e-6);
    // Example: 10 x 5 cm, view 800 x 600, maxSide 4000. Needs are 1182 x 591. Scale = max(1.4775,
    // 0.985) = 1.4775, which is under 4000 / 800 = 5. The result is 1182 x 887.
    double scale = std::max(needW / viewWidth, needH / viewHeight);
    scale = std::min(scale, static_cast<double>(maxSide) / std::max(viewWidth, viewHeight));
    auto side = [scale, maxSide](int viewSide) {
        const double v = std::ceil(viewSide * scale - 1e-6);
        return static_cast<int>(std::clamp(v, 1.0, static_cast<double>(maxSide)));
    };
    return {side(viewWidth), side(viewHeight)};
}

int FixedPointPreviewX(double viewX, int width, int height) {
    const BoxFit fit = FitIntoBox(width, height, kFixedPointBoxWidth, kFixedPointBoxHeight);
    // The offset from the view's centre line, scaled into the 470 x 380 preview box.
    const double x = std::round((viewX - width / 2.0) * fit.scale);
    // A fixed point far off the view (a camera travelling far past a near
    // fixed point) still gives a whole number.
    if (!(std::fabs(x) < 1e9))
        return 0;
    return static_cast<int>(x);
}

RenderedViews RenderViews(Viewport& viewport, const ViewRenderRequest& request,
                          const std::function<void(int, int)>& progress) {
    RenderedViews out;
    if (!viewport.BeginOffscreen(request.width, request.height))
        return out;
    out.rendered = true;
    const int n = request.count;
    viewport.SetViewMode(VIEW_3D);
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i, n);
        // This is the slider value CameraParameterOf uses, so cameraParameter matches
        // CameraParameterOf(i, n).
        viewport.SetPreviewPosition(100.0f * static_cast<float>(i) / static_cast<float>(n));
        viewport.ShowSequenceFrame(i);
        viewport.Render();
        ExportedView view;
        view.path = request.base + std::to_string(i) + ".bmp";
        view.cameraParameter = viewport.previewPosition;
        // Starting at the centre gives fixedX 0 when FixedPointViewX fails and leaves x unchanged.
        double x = request.width / 2.0;
        viewport.FixedPointViewX(x);
        view.fixedX = FixedPointPreviewX(x, request.width, request.height);
        view.saved = viewport.SaveScreen(view.path);
        out.views.push_back(view);
    }
    // EndOffscreen restores the view's own size before the final render.
    viewport.EndOffscreen();
    viewport.SetPreviewPosition(request.previewSlider);
    viewport.Render();
    return out;
}

}  // namespace pelorin
