// The project's views: emptying, adding (load and fit), removing, reordering.
#include "PrintProject.h"

#include <new>
#include <utility>

#include "BoxFit.h"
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

bool FitPictureIntoPreview(const CStdImage& picture, int previewW, int previewH, CImage& fitted) {
    const BoxFit fit = FitIntoBox(picture.GetWidth(), picture.GetHeight(), previewW, previewH);
    // The picture's centre lands on the preview's centre; the rest is black.
    // (Copying the result at scale 1 about its own centre, as the preview
    // image is filled, is an exact copy, so the scaled picture is kept as is.)
    CImage scaled;
    const bool ok = CCoordinateTransform::ScaleFixed(picture, scaled, picture.GetWidth() / 2,
                                                     picture.GetHeight() / 2, previewW, previewH,
                                                     fit.scale, fit.scale, 0);
    fitted = std::move(scaled);
    return ok;
}

namespace {

// Index i shows grey level i for every index.
bool IsGreyRamp(const std::vector<uint32_t>& palette) {
    if (palette.size() != 256)
        return false;
    for (uint32_t i = 0; i < 256; ++i) {
        if ((palette[i] & 0xFFFFFFu) != ((i << 16) | (i << 8) | i))
            return false;
    }
    return true;
}

}  // namespace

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

bool PrintProject::LoadFitted(const std::string& path, CImage& fitted, uint32_t& width,
                              uint32_t& height) const {
    CImage full;
    if (!LoadImageFile(path, full)) {
        ShowUserMessage("Loading failed");
        return false;
    }
    width = full.GetWidth();
    height = full.GetHeight();
    full = WidenOneBit(std::move(full));
    // Fitting blends neighbouring pixels and fills the bars with 0: on palette
    // indices both are only right for a grey ramp, so other palette pictures
    // (GIF, palette PNG and BMP) are fitted from their colours.
    if (full.GetBits() == 8 && !IsGreyRamp(full.GetPalette()))
        full = ToTrueColour(std::move(full));
    // A failed scaling leaves an empty picture, shown black, as any failed
    // container step does; the view itself was read.
    FitPictureIntoPreview(full, previewWidth, previewHeight, fitted);
    return true;
}

int PrintProject::AddView(const std::string& path, const std::string& shortName) {
    ViewEntry view;
    view.path = path;
    view.shortName = shortName;
    if (!LoadFitted(path, view.sourceImage, view.pictureWidth, view.pictureHeight))
        return 1;
    view.fixed_x = static_cast<int32_t>(view.sourceImage.GetWidth() / 2);
    view.fixed_y = static_cast<int32_t>(view.sourceImage.GetHeight() / 2);
    return AppendView(std::move(view));
}

int PrintProject::AddPendingView(const std::string& path, const std::string& shortName) {
    ViewEntry view;
    view.path = path;
    view.shortName = shortName;
    // The header tells whether the file is a picture this program reads; its
    // pixels are decoded when the preview or the computation needs them.
    if (!ReadImageFileSize(path, view.pictureWidth, view.pictureHeight)) {
        ShowUserMessage("Loading failed");
        return 1;
    }
    view.pendingPreview.pending = true;
    // The fitted picture always has the preview's size.
    view.fixed_x = static_cast<int32_t>(static_cast<uint32_t>(previewWidth) / 2);
    view.fixed_y = static_cast<int32_t>(static_cast<uint32_t>(previewHeight) / 2);
    return AppendView(std::move(view));
}

int PrintProject::AppendView(ViewEntry&& view) {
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
