// Loading a picture into a layer's texels, writing them as a bitmap, and
// reading the image names of a sequence.
#include "SceneLayer.h"

#include <new>
#include <utility>

#include "BoxFit.h"
#include "CoordinateTransform.h"
#include "ImageFile.h"
#include "PathNames.h"
#include "TextLines.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

constexpr uint32_t kMagenta = 0xFF00FFu;

}  // namespace

bool FitPictureIntoTexels(const CStdImage& picture, int width, int height, TexelPicture& out) {
    if (picture.IsEmpty() || width != kTexelSide || height != kTexelSide)
        return false;
    // 1- and 8-bit pictures are resampled in their palette colours.
    CImage converted;
    const CStdImage* source = &picture;
    if (picture.GetBits() != 24) {
        static_cast<CStdImage&>(converted) = picture;
        converted = ToTrueColour(std::move(converted));
        if (converted.IsEmpty())
            return false;
        source = &converted;
    }
    // The picture's centre (integer halves) lands on the box's centre.
    const double s = FitIntoBox(source->GetWidth(), source->GetHeight(), width, height).scale;
    CStdImage fitted;
    if (!CCoordinateTransform::ScaleFixed(*source, fitted, source->GetWidth() / 2,
                                          source->GetHeight() / 2, width, height, s, s, kMagenta))
        return false;
    // The container's rows run top-down, the texels' bottom-up.
    for (int row = 0; row < kTexelSide; ++row) {
        const uint8_t* src = fitted.Row(static_cast<uint32_t>(kTexelSide - 1 - row));
        uint8_t* dst = out.At(row, 0);
        for (int x = 0; x < kTexelSide; ++x, src += 3, dst += 4) {
            const uint8_t b = src[0], g = src[1], r = src[2];
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            // Magenta one interpolation step softened at the picture's edge
            // (blue 254) is cut out as well.
            dst[3] = (r == 255 && g == 0 && b >= 254) ? 0 : 255;
        }
    }
    return true;
}

bool SceneLayer::LoadImage(const std::string& path, int width, int height) {
    name = path;
    loadWidth = width;
    loadHeight = height;
    CImage picture;
    bool ok = false;
    try {
        auto fitted = std::make_unique<TexelPicture>();
        ok = LoadImageFile(path, picture) && FitPictureIntoTexels(picture, width, height, *fitted);
        if (ok) {
            if (texels)
                texels->pixels = std::move(*fitted);  // in place: clones see it too
            else
                texels = std::make_shared<LayerTexels>(LayerTexels{std::move(*fitted), 0});
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        ShowUserMessage("loading <" + path + "> failed");
    return ok;
}

bool SceneLayer::Reload() {
    return LoadImage(name, loadWidth, loadHeight);
}

bool SceneLayer::SaveBmp(const std::string& path) const {
    const TexelPicture* pixels = Pixels();
    CImage picture;
    if (!pixels || !picture.Alloc(kTexelSide, kTexelSide, 24)) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    for (int y = 0; y < kTexelSide; ++y) {
        const uint8_t* src = pixels->At(kTexelSide - 1 - y, 0);
        uint8_t* dst = picture.Row(static_cast<uint32_t>(y));
        for (int x = 0; x < kTexelSide; ++x, src += 4, dst += 3) {
            const bool transparent = src[3] == 0;
            dst[0] = transparent ? 255 : src[2];
            dst[1] = transparent ? 0 : src[1];
            dst[2] = transparent ? 255 : src[0];
        }
    }
    if (!picture.Save(path)) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    return true;
}

int SceneLayer::ReadSequenceNames(const std::string& path) {
    sequenceNames.clear();
    textfile::FilePtr file(textfile::OpenRegularFile(path));
    if (!file) {
        ShowUserMessage("Unable to open file");
        return 0;
    }
    textfile::LineReader lines(file.get());
    while (static_cast<int>(sequenceNames.size()) < kMaxSequenceNames && lines.Next()) {
        if (textfile::FirstWord(lines.Text()) != "name" || lines.Truncated())
            continue;
        const std::string_view name = textfile::FromSecondWord(textfile::WithoutLineBreak(lines));
        sequenceNames.push_back(ResolveBeside(path, std::string(name)));
    }
    return static_cast<int>(sequenceNames.size());
}

}  // namespace pelorin
