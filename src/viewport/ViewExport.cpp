#include "ViewExport.h"

#include <cmath>

#include "Viewport.h"

namespace pelorin {

float CameraParameterOf(int i, int n) {
    const float slider = 100.0f * static_cast<float>(i) / static_cast<float>(n);
    return static_cast<float>(static_cast<double>(slider) * 0.1 - 5.0);
}

int TravelFixedX(float travelScale, float cameraParameter, int viewWidth, int fixedPointDistance) {
    if (fixedPointDistance <= 0)
        return 0;
    const double v = std::trunc(static_cast<double>(travelScale) * cameraParameter * viewWidth /
                                (fixedPointDistance * 0.8284));
    if (!(std::fabs(v) < 2e9))
        return 0;
    return -(static_cast<int>(v) / 2);
}

std::vector<ExportedView> RenderViews(Viewport& viewport, const std::string& base, int n,
                                      float previewSlider) {
    std::vector<ExportedView> views;
    viewport.SetViewMode(VIEW_3D);
    for (int i = 0; i < n; ++i) {
        viewport.SetPreviewPosition(100.0f * static_cast<float>(i) / static_cast<float>(n));
        viewport.ShowSequenceFrame(i);
        viewport.Render();
        ExportedView view;
        view.path = base + std::to_string(i) + ".bmp";
        view.cameraParameter = viewport.previewPosition;
        view.fixedX = viewport.orbitMode ? 0
                                         : TravelFixedX(viewport.travelScale, view.cameraParameter,
                                                        static_cast<int>(viewport.width),
                                                        viewport.fixedPointDistance);
        view.saved = viewport.SaveScreen(view.path);
        views.push_back(view);
    }
    viewport.SetPreviewPosition(previewSlider);
    viewport.Render();
    return views;
}

}  // namespace pelorin
