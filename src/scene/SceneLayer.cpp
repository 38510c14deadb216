// Loading a picture into a layer's texels, writing them as a bitmap, and
// reading the image names of a sequence.
#include "SceneLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "BoxFit.h"
#include "ImageFile.h"
#include "PathNames.h"
#include "TextLines.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

constexpr uint32_t kMagenta = 0xFF00FFu;

// The bilinear value of a 24-bit picture at (xs, ys), its neighbours taken
// from the picture itself: a sample one step past the edge reads the edge
// pixel, so no texel mixes the picture with the background around it.
uint32_t BilinearWithinPicture(const CStdImage& picture, double xs, double ys) {
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    const double fx0 = std::floor(xs), fy0 = std::floor(ys);
    const double fx = xs - fx0, fy = ys - fy0;
    auto clampX = [w](double v) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v), 0, w - 1));
    };
    auto clampY = [h](double v) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v), 0, h - 1));
    };
    const uint32_t x0 = clampX(fx0), x1 = clampX(fx0 + 1), y0 = clampY(fy0), y1 = clampY(fy0 + 1);
    const uint32_t a = picture.GetPixelFast(x0, y0), b = picture.GetPixelFast(x1, y0);
    const uint32_t c = picture.GetPixelFast(x0, y1), d = picture.GetPixelFast(x1, y1);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        const double vc = (c >> shift) & 0xFF, vd = (d >> shift) & 0xFF;
        const double v = (1 - fy) * ((1 - fx) * va + fx * vb) + fy * ((1 - fx) * vc + fx * vd);
        out |= static_cast<uint32_t>(static_cast<int>(v + 0.5)) << shift;
    }
    return out;
}

// The picture scaled by s about its centre (integer halves) into a
// side x side box: a box pixel whose source position truncates into the
// picture is picture, every other one magenta.
bool FitIntoSquare(const CStdImage& picture, int side, double s, CStdImage& fitted) {
    if (!fitted.Alloc(static_cast<uint32_t>(side), static_cast<uint32_t>(side), 24))
        return false;
    const double w = picture.GetWidth(), h = picture.GetHeight();
    const double cx = static_cast<double>(picture.GetWidth() / 2);
    const double cy = static_cast<double>(picture.GetHeight() / 2);
    const int half = side / 2;
    for (int j = 0; j < side; ++j) {
        const double ys = (j - half) / s + cy;
        const double ty = std::trunc(ys);
        for (int i = 0; i < side; ++i) {
            const double xs = (i - half) / s + cx;
            const double tx = std::trunc(xs);
            const bool inside = tx >= 0 && tx <= w - 1 && ty >= 0 && ty <= h - 1;
            fitted.SetPixelFast(static_cast<uint32_t>(i), static_cast<uint32_t>(j),
                                inside ? BilinearWithinPicture(picture, xs, ys) : kMagenta);
        }
    }
    return true;
}

// The picture itself when it is 24-bit; else its palette colours made into
// converted, or null when that fails.
const CStdImage* TrueColourOf(const CStdImage& picture, CImage& converted) {
    if (picture.GetBits() == 24)
        return &picture;
    converted = ToTrueColour(picture);
    return converted.IsEmpty() ? nullptr : &converted;
}

}  // namespace

bool FitPictureIntoTexels(const CStdImage& picture, int width, int height, TexelPicture& out) {
    if (picture.IsEmpty() || width != kTexelSide || height != kTexelSide)
        return false;
    // 1- and 8-bit pictures are resampled in their palette colours.
    CImage converted;
    const CStdImage* source = TrueColourOf(picture, converted);
    if (!source)
        return false;
    // The picture's centre (integer halves) lands on the box's centre. A
    // texel is either picture or background, never a blend of both: a blend
    // would be an opaque magenta-tinted fringe in every view.
    const double s = FitIntoBox(source->GetWidth(), source->GetHeight(), width, height).scale;
    CStdImage fitted;
    if (!FitIntoSquare(*source, kTexelSide, s, fitted))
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

bool StretchPictureIntoTexels(const CStdImage& picture, TexelPicture& out) {
    if (picture.IsEmpty())
        return false;
    CImage converted;
    const CStdImage* source = TrueColourOf(picture, converted);
    if (!source)
        return false;
    // Texel centres over pixel centres: (i + 0.5) / 512 of the way across.
    const double sx = static_cast<double>(source->GetWidth()) / kTexelSide;
    const double sy = static_cast<double>(source->GetHeight()) / kTexelSide;
    for (int row = 0; row < kTexelSide; ++row) {
        // Texel rows run bottom-up, the picture's top-down.
        const double ys = (kTexelSide - 1 - row + 0.5) * sy - 0.5;
        uint8_t* dst = out.At(row, 0);
        for (int x = 0; x < kTexelSide; ++x, dst += 4) {
            const uint32_t v = BilinearWithinPicture(*source, (x + 0.5) * sx - 0.5, ys);
            dst[0] = static_cast<uint8_t>(v >> 16);
            dst[1] = static_cast<uint8_t>(v >> 8);
            dst[2] = static_cast<uint8_t>(v);
            dst[3] = 255;
        }
    }
    return true;
}

bool SceneLayer::LoadFillingImage(const std::string& path) {
    name = path;
    loadWidth = loadHeight = kTexelSide;
    CImage picture;
    bool ok = false;
    try {
        auto filled = std::make_unique<TexelPicture>();
        ok = LoadImageFile(path, picture) && StretchPictureIntoTexels(picture, *filled);
        if (ok) {
            if (!texels)
                texels = std::make_shared<LayerTexels>();
            texels->pixels = std::move(*filled);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        ShowUserMessage("loading <" + path + "> failed");
    return ok;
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
            if (texels) {
                texels->pixels = std::move(*fitted);  // in place: clones see it too
                texels->edited = false;
            } else {
                texels = std::make_shared<LayerTexels>();
                texels->pixels = std::move(*fitted);
            }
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
