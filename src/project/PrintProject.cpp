// The project's views: emptying, adding (load and fit), removing, reordering.
#include "PrintProject.h"

#include <new>
#include <utility>

#include "CoordinateTransform.h"
#include "ImageFile.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

const char* ModeName(int mode) {
    static const char* const kNames[kModeCount] = {"Chargement", "Points fixes", "Selection zone",
                                                   "Calcul", "Impression"};
    return mode >= 0 && mode < kModeCount ? kNames[mode] : "";
}

PrintProject::PrintProject() {
    ResetProject();
}

void PrintProject::ResetProject(int width, int height) {
    views.clear();
    viewCount = 0;
    mode = kModeLoading;
    sub = {0, 0, 0, 0};
    transparency = 0.0f;
    anaglyphPreview = 0;
    resultImage.Empty();
    resultPreview.Empty();
    previewWidth = width;
    previewHeight = height;
}

bool PrintProject::LoadFitted(const std::string& path, CImage& fitted) const {
    return LoadFittedWith([&path](CStdImage& full) { return LoadImageFile(path, full); }, fitted);
}

bool PrintProject::LoadFittedWith(const std::function<bool(CStdImage&)>& decode,
                                  CImage& fitted) const {
    CImage full;
    if (!decode(full)) {
        ShowUserMessage("Loading failed");
        return false;
    }
    full = WidenOneBit(std::move(full));
    const double w = full.GetWidth();
    const double h = full.GetHeight();
    const double W = previewWidth;
    const double H = previewHeight;
    // The whole picture fits: the scale follows the side that touches first.
    const double s = (W / H >= w / h) ? H / h : W / w;
    // The picture's centre lands on the preview's centre; the rest is black.
    // (Copying the result at scale 1 about its own centre, as the preview
    // image is filled, is an exact copy, so the scaled picture is kept as is.)
    CImage scaled;
    CCoordinateTransform::ScaleFixed(full, scaled, full.GetWidth() / 2, full.GetHeight() / 2,
                                     previewWidth, previewHeight, s, s, 0);
    fitted = std::move(scaled);
    return true;
}

int PrintProject::AddView(const std::string& path, const std::string& shortName) {
    return AddViewWith(path, shortName,
                       [&path](CStdImage& full) { return LoadImageFile(path, full); });
}

int PrintProject::AddViewWith(const std::string& path, const std::string& shortName,
                              const std::function<bool(CStdImage&)>& decode) {
    ViewEntry view;
    view.path = path;
    view.shortName = shortName;
    if (!LoadFittedWith(decode, view.sourceImage))
        return 1;
    view.fixed_x = static_cast<int32_t>(view.sourceImage.GetWidth() / 2);
    view.fixed_y = static_cast<int32_t>(view.sourceImage.GetHeight() / 2);
    // The number of views is bounded by memory alone: when it runs out, the
    // view is refused like an unreadable one and the project stays as it was.
    try {
        views.push_back(std::move(view));
    } catch (const std::bad_alloc&) {
        ShowUserMessage("Loading failed");
        return 1;
    }
    viewCount = static_cast<int>(views.size());
    return 0;
}

void PrintProject::RemoveView(int index) {
    if (!GetView(index))
        return;
    views.erase(views.begin() + index);
    viewCount = static_cast<int>(views.size());
}

void PrintProject::SwapViews(int a, int b) {
    if (!GetView(a) || !GetView(b))
        return;
    std::swap(views[a], views[b]);
}

ViewEntry* PrintProject::GetView(int index) {
    return index >= 0 && index < viewCount ? &views[index] : nullptr;
}

const ViewEntry* PrintProject::GetView(int index) const {
    return index >= 0 && index < viewCount ? &views[index] : nullptr;
}

}  // namespace pelorin
