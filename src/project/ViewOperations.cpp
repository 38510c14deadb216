// What the alignment buttons, the mouse and the workflow do to the views:
// per-slot alignment, contrast and brightness steps, fixed points, the zone,
// cropping, reloading and the displayed picture.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "CoordinateTransform.h"
#include "PrintProject.h"
#include "Saturate.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

bool ValidSlot(int m) {
    return m >= 0 && m < kSlotCount;
}

// The view's alignment as the preview applies it in the given mode.
struct Placement {
    int64_t dx, dy;
    double angle, zoom;
};

Placement PlacementIn(const ViewEntry& v, int mode) {
    if (mode <= kModeZone)
        return {int64_t{v.posx[1]} + v.posx[2], int64_t{v.posy[1]} + v.posy[2],
                static_cast<double>(v.angle[1]) + v.angle[2],
                (static_cast<double>(v.zoom[1]) + v.zoom[2]) * 0.5};
    const int m = std::min(mode, kSlotCount - 1);
    return {v.posx[m], v.posy[m], v.angle[m], v.zoom[m]};
}

// The preview picture zoomed and turned about its centre, then shifted: each
// pixel takes the value found at (x + dx, y + dy).
CImage Placed(const CImage& src, const Placement& p) {
    CImage shown;
    CCoordinateTransform::ScaleAndRotateFixed(
        src, shown, src.GetWidth() / 2, src.GetHeight() / 2, static_cast<int>(src.GetWidth()),
        static_cast<int>(src.GetHeight()), p.zoom, p.zoom, p.angle, 0);
    if ((p.dx != 0 || p.dy != 0) && !shown.IsEmpty())
        shown.CopyDisplace(p.dx, p.dy);
    return shown;
}

// The zone of a displayed picture, fitted into the preview: false, fitted
// unchanged, when the zone cannot be cut or scaled.
bool ZoneFitted(const CImage& shown, const std::array<int32_t, 4>& zone, int previewW, int previewH,
                CImage& fitted) {
    CImage cut;
    if (!cut.CopySubImage(shown, zone[0], zone[1], zone[2], zone[3]))
        return false;
    CImage scaled;
    if (!FitPictureIntoPreview(cut, previewW, previewH, scaled))
        return false;
    fitted = std::move(scaled);
    return true;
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
    EnsurePreview(*v);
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
    EnsurePreview(*v);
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
        ViewEntry::FixedPointAlignment& record = v.alignment;
        record.applied = true;
        record.slot = mode;
        record.fixed_x = v.fixed_x;
        record.fixed_y = v.fixed_y;
        v.fixed_x = fx0;
        v.fixed_y = fy0;
        // The display takes each pixel from (x + dx, y + dy): the point marked
        // in this view is then shown where view 0's point is.
        const int32_t oldX = v.posx[mode], oldY = v.posy[mode];
        v.posx[mode] = SaturatedInt32(v.posx[mode] + dx);
        v.posy[mode] = SaturatedInt32(v.posy[mode] + dy);
        record.dx = int64_t{v.posx[mode]} - oldX;
        record.dy = int64_t{v.posy[mode]} - oldY;
    }
}

void PrintProject::UndoFixedPointAlignment() {
    for (ViewEntry& v : views) {
        const ViewEntry::FixedPointAlignment record = v.alignment;
        v.alignment = {};
        if (!record.applied || !ValidSlot(record.slot))
            continue;
        v.fixed_x = record.fixed_x;
        v.fixed_y = record.fixed_y;
        v.posx[record.slot] = SaturatedInt32(v.posx[record.slot] - record.dx);
        v.posy[record.slot] = SaturatedInt32(v.posy[record.slot] - record.dy);
    }
}

void PrintProject::CropToZone() {
    transparency = 0.0f;
    for (int i = 0; i < viewCount; ++i) {
        ViewEntry& v = views[i];
        ViewEntry::PendingPreview& pending = v.pendingPreview;
        // A view not made yet is cropped when it is made: the crop is of the
        // view's own picture as the mode places it (never of a red/cyan or
        // transparency mix, which are ways of looking at it), so it depends
        // on nothing but the view's own values.
        if (pending.pending && !pending.cropped) {
            const Placement p = PlacementIn(v, mode);
            pending.cropped = true;
            pending.zone = sub;
            pending.dx = p.dx;
            pending.dy = p.dy;
            pending.angle = p.angle;
            pending.zoom = p.zoom;
            continue;
        }
        const CImage placed = PlacedPicture(i);
        ZoneFitted(placed, sub, previewWidth, previewHeight, v.sourceImage);
    }
}

void PrintProject::ReloadViews() {
    transparency = 0.0f;
    // The zone stays: the user steps back to correct it, not to draw it again.
    for (ViewEntry& v : views) {
        CImage fitted;
        if (LoadFitted(v.path, fitted, v.pictureWidth, v.pictureHeight)) {
            // The contrast and brightness the view carries, shown at once as
            // the print applies them, so the preview and the counters agree.
            if (v.contrast != 1.0f)
                fitted.ScaleIntensity(v.contrast);
            if (v.brightness != 0)
                fitted.ApplyBias(static_cast<int16_t>(v.brightness));
            v.sourceImage = std::move(fitted);
            v.pendingPreview = {};
        }
    }
}

void PrintProject::EnsurePreview(ViewEntry& v) {
    if (!v.pendingPreview.pending)
        return;
    const ViewEntry::PendingPreview pending = v.pendingPreview;
    v.pendingPreview = {};
    CImage fitted;
    uint32_t w = 0, h = 0;
    if (!LoadFitted(v.path, fitted, w, h))
        return;  // "Loading failed": the preview stays black
    if (pending.cropped) {
        // As CropToZone did: the zone of the picture as "Selection zone"
        // displayed it (no mixing, no fixed-point cross in that mode).
        const Placement p{pending.dx, pending.dy, pending.angle, pending.zoom};
        ZoneFitted(Placed(fitted, p), pending.zone, previewWidth, previewHeight, fitted);
    }
    v.sourceImage = std::move(fitted);
}

CImage PrintProject::PlacedPicture(int index) {
    ViewEntry* v = GetView(index);
    if (!v)
        return CImage();
    EnsurePreview(*v);
    return Placed(v->sourceImage, PlacementIn(*v, mode));
}

void PrintProject::RefreshDisplay(int index) {
    ViewEntry* v = GetView(index);
    if (!v)
        return;
    const bool mixing = (transparency > 0.0f || anaglyphPreview > 0) && viewCount > 1;
    // Red/cyan on view 0 shows it against view 1 (mixed with itself it would
    // show nothing); the transparency of view 0 over itself is view 0.
    const bool anaglyph = transparency <= 0.0f && anaglyphPreview > 0;
    const int cyan = mixing && anaglyph && index == 0 ? 1 : index;
    CImage shown = PlacedPicture(cyan);
    if (mixing && (cyan != 0)) {
        // View 0 as the mode places it, made now: right after loading it may
        // not have been shown yet. The mixes work on colours, so palette
        // pictures take part in 24 bits.
        shown = ToTrueColour(std::move(shown));
        const CImage first = ToTrueColour(PlacedPicture(0));
        const bool matches = !shown.IsEmpty() && first.GetWidth() == shown.GetWidth() &&
                             first.GetHeight() == shown.GetHeight() && first.GetBits() == 24 &&
                             shown.GetBits() == 24;
        if (matches && anaglyph)
            shown.CopyRedChannel(first);
        else if (matches)
            shown.CopyMixe(first, transparency);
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

const CImage* PrintProject::SourceOf(int index) {
    ViewEntry* v = GetView(index);
    if (!v)
        return nullptr;
    EnsurePreview(*v);
    return &v->sourceImage;
}

void PrintProject::SourceSizeOf(int index, uint32_t& width, uint32_t& height) const {
    width = height = 0;
    const ViewEntry* v = GetView(index);
    if (!v)
        return;
    if (v->pendingPreview.pending) {
        width = static_cast<uint32_t>(previewWidth);
        height = static_cast<uint32_t>(previewHeight);
        return;
    }
    width = v->sourceImage.GetWidth();
    height = v->sourceImage.GetHeight();
}

}  // namespace pelorin
