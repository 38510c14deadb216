// What the alignment buttons, the mouse and the workflow do to the views:
// per-slot alignment, contrast and brightness steps, fixed points, the zone,
// cropping, reloading and the displayed picture.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "CoordinateTransform.h"
#include "PrintProject.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

// Values read from a project file can be anything an int32 holds; sums of
// them must neither overflow nor reach the pixel code as a wrapped number.
int32_t SaturatedInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A shift that moves a 24-bit picture entirely out is as good as any larger
// one, and 1- and 8-bit pictures wrap around: either way a shift can be
// brought into the int range without changing the result.
int ShiftWithin(int64_t shift, uint32_t extent, uint16_t bits) {
    const int64_t e = extent;
    if (e == 0)
        return 0;
    if (bits == 24)
        return static_cast<int>(std::clamp<int64_t>(shift, -e, e));
    return static_cast<int>(((shift % e) + e) % e);
}

bool ValidSlot(int m) {
    return m >= 0 && m < kSlotCount;
}

}  // namespace

void PrintProject::ShiftView(int index, int dx, int dy) {
    ViewEntry* v = GetView(index);
    if (!v || !ValidSlot(mode))
        return;
    v->posx[mode] = SaturatedInt32(int64_t{v->posx[mode]} + dx);
    v->posy[mode] = SaturatedInt32(int64_t{v->posy[mode]} + dy);
}

void PrintProject::RotateView(int index, float delta) {
    ViewEntry* v = GetView(index);
    if (!v || !ValidSlot(mode))
        return;
    v->angle[mode] = static_cast<float>(static_cast<double>(v->angle[mode]) + delta);
}

void PrintProject::ZoomView(int index, float delta) {
    ViewEntry* v = GetView(index);
    if (!v || !ValidSlot(mode))
        return;
    v->zoom[mode] = static_cast<float>(static_cast<double>(v->zoom[mode]) + delta);
}

void PrintProject::ResetAdjustments(int index, int m) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    auto clear = [v](int k) {
        v->posx[k] = 0;
        v->posy[k] = 0;
        v->angle[k] = 0.0f;
    };
    if (m > 2) {
        if (ValidSlot(m))
            clear(m);
    } else {
        clear(1);
        clear(2);
    }
}

void PrintProject::StepContrast(int index, int step) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    const double d = step * 0.05;
    const double c = static_cast<double>(v->contrast) + d;
    // The counter is single precision: from 1.0 it allows six steps up (to
    // just under 1.3) and five down (to 0.75).
    if (!(0.7 < c && c < 1.3))
        return;
    v->contrast = static_cast<float>(c);
    v->sourceImage.ScaleIntensity(static_cast<float>(1.0 + d));
}

void PrintProject::StepBrightness(int index, int step) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    const int64_t b = int64_t{v->brightness} + step;
    if (b < -20 || b > 20)
        return;
    v->brightness = static_cast<int32_t>(b);
    v->sourceImage.ApplyBias(static_cast<int16_t>(step));
}

void PrintProject::SetFixedPoint(int index, int x, int y) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    // Strictly inside the preview: its outermost rows and columns set no point.
    if (x > 0 && x < previewWidth - 1 && y > 0 && y < previewHeight - 1) {
        v->fixed_x = x;
        v->fixed_y = y;
    }
}

void PrintProject::SetZoneStart(int x, int y) {
    sub[0] = x;
    sub[1] = y;
}

void PrintProject::SetZoneEnd(int x, int y) {
    if (x >= sub[0] && y >= sub[1]) {
        sub[2] = x;
        sub[3] = y;
    }
}

void PrintProject::AlignOnFixedPoints() {
    if (viewCount < 2 || !ValidSlot(mode))
        return;
    const int32_t fx0 = views[0].fixed_x;
    const int32_t fy0 = views[0].fixed_y;
    for (int i = 1; i < viewCount; ++i) {
        ViewEntry& v = views[i];
        const int64_t dx = int64_t{v.fixed_x} - fx0;
        const int64_t dy = int64_t{v.fixed_y} - fy0;
        v.fixed_x = fx0;
        v.fixed_y = fy0;
        // The display takes each pixel from (x + dx, y + dy): the point marked
        // in this view is then shown where view 0's point is.
        v.posx[mode] = SaturatedInt32(v.posx[mode] + dx);
        v.posy[mode] = SaturatedInt32(v.posy[mode] + dy);
    }
}

void PrintProject::CropToZone() {
    transparency = 0.0f;
    for (int i = 0; i < viewCount; ++i) {
        RefreshDisplay(i);
        ViewEntry& v = views[i];
        CImage zone;
        if (!zone.CopySubImage(v.displayImage, sub[0], sub[1], sub[2], sub[3]))
            continue;
        const double sw = zone.GetWidth();
        const double sh = zone.GetHeight();
        const double W = previewWidth;
        const double H = previewHeight;
        const double s = (W / H >= sw / sh) ? H / sh : W / sw;
        CImage fitted;
        // Copying the result at scale 1 about its centre is an exact copy, so
        // the scaled picture replaces sourceImage directly.
        if (!CCoordinateTransform::ScaleFixed(zone, fitted, zone.GetWidth() / 2,
                                              zone.GetHeight() / 2, previewWidth, previewHeight, s,
                                              s, 0))
            continue;
        v.sourceImage = std::move(fitted);
    }
}

void PrintProject::ReloadViews() {
    transparency = 0.0f;
    sub = {0, 0, 0, 0};
    for (ViewEntry& v : views) {
        CImage fitted;
        if (LoadFitted(v.path, fitted))
            v.sourceImage = std::move(fitted);
    }
}

void PrintProject::RefreshDisplay(int index) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    int64_t dx, dy;
    double a, z;
    if (mode <= kModeZone) {
        dx = int64_t{v->posx[1]} + v->posx[2];
        dy = int64_t{v->posy[1]} + v->posy[2];
        a = static_cast<double>(v->angle[1]) + v->angle[2];
        z = (static_cast<double>(v->zoom[1]) + v->zoom[2]) * 0.5;
    } else {
        const int m = std::min(mode, kSlotCount - 1);
        dx = v->posx[m];
        dy = v->posy[m];
        a = v->angle[m];
        z = v->zoom[m];
    }
    const CImage& src = v->sourceImage;
    CImage shown;
    CCoordinateTransform::ScaleAndRotateFixed(src, shown, src.GetWidth() / 2, src.GetHeight() / 2,
                                              static_cast<int>(src.GetWidth()),
                                              static_cast<int>(src.GetHeight()), z, z, a, 0);
    if ((dx != 0 || dy != 0) && !shown.IsEmpty())
        shown.CopyDisplace(ShiftWithin(dx, shown.GetWidth(), shown.GetBits()),
                           ShiftWithin(dy, shown.GetHeight(), shown.GetBits()));
    // The mixes work on colours: palette views (grey JPEG, GIF, palette PNG
    // or BMP) are shown in 24 bits while one is on.
    const bool mixing = transparency > 0.0f || anaglyphPreview > 0;
    if (mixing)
        shown = ToTrueColour(std::move(shown));
    // View 0's picture as it was last computed (for view 0 itself, the one
    // just made). The mixing reads it at the same byte positions, so it is
    // used only when it matches this picture.
    CImage firstInColour;
    const CImage* firstShown = index == 0 ? &shown : &views[0].displayImage;
    if (mixing && firstShown->GetBits() != 24 && !firstShown->IsEmpty()) {
        static_cast<CStdImage&>(firstInColour) = *firstShown;
        firstInColour = ToTrueColour(std::move(firstInColour));
        firstShown = &firstInColour;
    }
    const CImage& first = *firstShown;
    const bool matches = !shown.IsEmpty() && first.GetWidth() == shown.GetWidth() &&
                         first.GetHeight() == shown.GetHeight() &&
                         first.GetBits() == shown.GetBits() && shown.GetBits() == 24;
    if (transparency > 0.0f) {
        if (matches)
            shown.CopyMixe(first, transparency);
    } else if (anaglyphPreview > 0) {
        if (matches)
            shown.CopyRedChannel(first);
    }
    if (mode == kModeFixedPoints && v->fixed_x > 0 && v->fixed_y > 0 && !shown.IsEmpty()) {
        // A small cross in the value 1000 (blue 232, green 3): the fixed point.
        const int x = static_cast<int>(std::min<int32_t>(v->fixed_x, 1 << 20));
        const int y = static_cast<int>(std::min<int32_t>(v->fixed_y, 1 << 20));
        shown.DrawLine({x - 5, y}, {x + 5, y}, 1000);
        shown.DrawLine({x, y - 5}, {x, y + 5}, 1000);
    }
    v->displayImage = std::move(shown);
}

const CImage* PrintProject::DisplayOf(int index) {
    if (!GetView(index))
        return nullptr;
    RefreshDisplay(index);
    return &views[index].displayImage;
}

const CImage* PrintProject::SourceOf(int index) const {
    const ViewEntry* v = GetView(index);
    return v ? &v->sourceImage : nullptr;
}

}  // namespace pelorin
