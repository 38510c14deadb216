// Full-resolution preparation of one view: the preview's alignment replayed on
// the file's own pixels. The order (contrast, brightness; fit; slot 1 + 2 zoom
// and rotation about the centre, then their shift; the zone; slot 3's zoom and
// rotation about the zone's centre, then its shift) is the order the preview
// applies them, so the print shows the preview's geometry.
//
// A 24-bit picture whose zone lies on the fitted canvas is prepared as the
// preparation in part of every pixel (PartialPrepare.h): only the zone's
// window of the last resampling before the crop is computed, with the shifts
// folded into it. Slot 3's zoom and rotation, when there is one, turns that
// zone as a whole. Other pictures (8 bits, a zone off the canvas) go step by step,
// each step on the whole picture: the road PrepareViewReference takes with
// every step, and the tests hold the two roads to identical bytes.
#include "PrepareView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "BoxFit.h"
#include "CoordinateTransform.h"
#include "ImageFile.h"
#include "PartialPrepare.h"
#include "Saturate.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

// trunc(v) as an int64, for products of int32 values with small factors
// (they stay far inside the int64 range; the clamp guards non-finite input).
int64_t TruncToInt64(double v) {
    if (!(v == v))
        return 0;
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

// The slot 3 shift in full-resolution pixels: the preview shift scaled by g
// (the zone enlarged to the preview in "Calcul") and f.
int64_t Slot3Shift(const PrintProject& project, int32_t shift, double f) {
    const double zW = static_cast<double>(project.sub[2]) - project.sub[0];
    const double zH = static_cast<double>(project.sub[3]) - project.sub[1];
    const double g = std::max(zW / project.previewWidth, zH / project.previewHeight);
    return TruncToInt64(shift * g * f);
}

bool IsIdentity(double zoom, double angle) {
    return zoom == 1.0 && angle == 0.0;
}

void Report(const PrepareProgress& progress, int step) {
    if (progress)
        progress(step, 5);
}

// The steps from the fit to the zone, each on the whole picture. skipIdentity
// skips a zoom of 1 without rotation, which changes no byte.
CImage PrepareZone(CImage s, const ViewAlignment& al, bool shifted, const PrepareProgress& progress,
                   bool skipIdentity) {
    const FitGeometry& fit = al.fit;
    CImage lc;
    CCoordinateTransform::ScaleFixed(s, lc, s.GetWidth() * 0.5, s.GetHeight() * 0.5,
                                     fit.canvasWidth, fit.canvasHeight, 1.0, 1.0, 0);
    s.Empty();
    Report(progress, 2);

    // Slots 1 and 2: zoom and rotation about the canvas centre.
    CImage o;
    if (skipIdentity && IsIdentity(al.zoom12, al.angle12)) {
        o = std::move(lc);
    } else {
        CCoordinateTransform::ScaleAndRotateFixed(
            lc, o, lc.GetWidth() / 2, lc.GetHeight() / 2, static_cast<int>(lc.GetWidth()),
            static_cast<int>(lc.GetHeight()), al.zoom12, al.zoom12, al.angle12, 0);
    }
    lc.Empty();
    Report(progress, 3);

    // Slots 1 and 2: the shift, scaled to full resolution; then the zone.
    if (shifted)
        o.CopyDisplace(al.shiftX, al.shiftY);
    Report(progress, 4);
    s.CopySubImage(o, al.zoneX0, al.zoneY0, al.zoneX1, al.zoneY1);
    o.Empty();
    Report(progress, 5);
    return s;
}

// The zone of a 24-bit picture as the part made of every pixel
// (PrepareWhole), slot 3's shift included unless slot 3 also zooms or turns
// (then that comes after, on the whole zone). False when the zone does not
// lie on the fitted canvas: the steps go one by one.
bool PrepareZoneAtOnce(CImage& s, const ViewAlignment& al, const PrepareProgress& progress,
                       CImage& zone) {
    ViewAlignment zoneOnly = al;
    if (!IsIdentity(al.zoom3, al.angle3)) {
        zoneOnly.zoom3 = 1.0;
        zoneOnly.angle3 = 0.0;
        zoneOnly.shift3X = zoneOnly.shift3Y = 0;
    }
    if (s.GetBits() != 24 || !CanPrepareInPart(zoneOnly))
        return false;
    // Empty when memory runs out: the view stays black. The steps come as
    // the passes end; those a failure skipped follow, so the bar still fills.
    int reached = 1;
    PrepareWhole(std::move(s), zoneOnly, zone, [&](int step, int) {
        reached = step;
        Report(progress, step);
    });
    for (int step = reached + 1; step <= 5; ++step)
        Report(progress, step);
    return true;
}

// Slot 3 on the zone s.
CImage FinishSlot3(const PrintProject& project, const ViewEntry& view, double f, CImage&& s,
                   const PrepareProgress& progress, bool skipIdentity) {
    CImage o;

    // Slot 3 ("Calcul", where the zone filled the preview enlarged by 1 / g):
    // zoom and rotation about the zone's centre, then the shift.
    const double zoom3 = view.zoom[3];
    const double angle3 = view.angle[3];
    if (skipIdentity && IsIdentity(zoom3, angle3)) {
        o = std::move(s);
    } else {
        CCoordinateTransform::ScaleAndRotateFixed(
            s, o, s.GetWidth() / 2, s.GetHeight() / 2, static_cast<int>(s.GetWidth()),
            static_cast<int>(s.GetHeight()), zoom3, zoom3, angle3, 0);
    }
    s.Empty();
    if (view.posx[3] != 0 || view.posy[3] != 0)
        o.CopyDisplace(Slot3Shift(project, view.posx[3], f), Slot3Shift(project, view.posy[3], f));
    Report(progress, 6);
    return o;
}

// decoded: the picture of view.path when the caller decoded it already (it
// is taken over), null to read the file here. reference: every step as
// written, on the whole picture.
CImage Prepare(const PrintProject& project, const ViewEntry& view, CImage* decoded,
               const PrepareProgress& progress, bool reference) {
    CImage s;
    if (decoded)
        s = std::move(*decoded);
    if (s.IsEmpty() && (decoded || !LoadImageFile(view.path, s))) {
        ShowUserMessage("Loading failed");
        return {};
    }
    // As when the view was added: 1-bit pictures are resampled as 8-bit blends.
    s = WidenOneBit(std::move(s));

    // Contrast, then brightness, each once with the accumulated value.
    if (reference) {
        s.ScaleIntensity(view.contrast);
        s.ApplyBias(
            static_cast<int16_t>(std::clamp<int32_t>(view.brightness, INT16_MIN, INT16_MAX)));
    } else {
        ApplyIntensity(view, s);
    }
    Report(progress, 1);

    const ViewAlignment al = AlignmentOf(project, view, s.GetWidth(), s.GetHeight());
    CImage zone;
    if (!reference && PrepareZoneAtOnce(s, al, progress, zone)) {
        s.Empty();
        if (IsIdentity(al.zoom3, al.angle3)) {
            Report(progress, 6);  // slot 3's shift is in the zone already
            return zone;
        }
    } else {
        const bool shifted =
            view.posx[1] + int64_t{view.posx[2]} != 0 || view.posy[1] + int64_t{view.posy[2]} != 0;
        zone = PrepareZone(std::move(s), al, shifted, progress, !reference);
    }
    return FinishSlot3(project, view, al.f, std::move(zone), progress, !reference);
}

}  // namespace

FitGeometry FitToPreview(int sw, int sh, int previewW, int previewH) {
    FitGeometry fit;
    const BoxFit box = FitIntoBox(sw, sh, previewW, previewH);
    if (box.scale == 0.0)
        return fit;
    // The side the picture fills keeps its length; the other is truncated.
    fit.canvasWidth = box.byHeight ? SaturatedInt32(TruncToInt64(box.canvasWidth)) : sw;
    fit.canvasHeight = box.byHeight ? sh : SaturatedInt32(TruncToInt64(box.canvasHeight));
    fit.f = static_cast<float>(box.pictureUnitsPerBoxPixel);
    return fit;
}

ViewAlignment AlignmentOf(const PrintProject& project, const ViewEntry& view, uint32_t sw,
                          uint32_t sh) {
    ViewAlignment al;
    al.fit = FitToPreview(static_cast<int>(sw), static_cast<int>(sh), project.previewWidth,
                          project.previewHeight);
    const double f = al.fit.f;
    al.f = f;
    al.zoom12 = (static_cast<double>(view.zoom[1]) + view.zoom[2]) * 0.5;
    al.angle12 = static_cast<double>(view.angle[1]) + view.angle[2];
    al.shiftX = TruncToInt64((static_cast<double>(view.posx[1]) + view.posx[2]) * f);
    al.shiftY = TruncToInt64((static_cast<double>(view.posy[1]) + view.posy[2]) * f);
    al.zoneX0 = SaturatedInt32(TruncToInt64(project.sub[0] * f));
    al.zoneY0 = SaturatedInt32(TruncToInt64(project.sub[1] * f));
    al.zoneX1 = SaturatedInt32(TruncToInt64(project.sub[2] * f));
    al.zoneY1 = SaturatedInt32(TruncToInt64(project.sub[3] * f));
    al.zoom3 = view.zoom[3];
    al.angle3 = view.angle[3];
    if (view.posx[3] != 0 || view.posy[3] != 0) {
        al.shift3X = Slot3Shift(project, view.posx[3], f);
        al.shift3Y = Slot3Shift(project, view.posy[3], f);
    }
    return al;
}

void ApplyIntensity(const ViewEntry& view, CStdImage& picture) {
    if (view.contrast != 1.0f)
        picture.ScaleIntensity(view.contrast);
    if (view.brightness != 0)
        picture.ApplyBias(
            static_cast<int16_t>(std::clamp<int32_t>(view.brightness, INT16_MIN, INT16_MAX)));
}

CImage PrepareView(const PrintProject& project, const ViewEntry& view,
                   const PrepareProgress& progress) {
    return Prepare(project, view, nullptr, progress, false);
}

CImage PrepareDecodedView(const PrintProject& project, const ViewEntry& view, bool loaded,
                          CImage&& decoded, const PrepareProgress& progress) {
    CImage none;
    return Prepare(project, view, loaded ? &decoded : &none, progress, false);
}

CImage PrepareViewReference(const PrintProject& project, const ViewEntry& view,
                            const PrepareProgress& progress) {
    return Prepare(project, view, nullptr, progress, true);
}

void MeasureZone(const PrintProject& project, float& zoneHeight, float& zoneWidth) {
    zoneHeight = 0.0f;
    zoneWidth = 0.0f;
    const ViewEntry* first = project.GetView(0);
    if (!first)
        return;
    CImage picture;
    if (!LoadImageFile(first->path, picture)) {
        ShowUserMessage("Loading failed");
        return;
    }
    MeasureZoneOf(project, picture, zoneHeight, zoneWidth);
}

void MeasureZoneOf(const PrintProject& project, const CStdImage& picture, float& zoneHeight,
                   float& zoneWidth) {
    MeasureZoneOfSize(project, picture.GetWidth(), picture.GetHeight(), zoneHeight, zoneWidth);
}

void MeasureZoneOfSize(const PrintProject& project, uint32_t pictureWidth, uint32_t pictureHeight,
                       float& zoneHeight, float& zoneWidth) {
    zoneHeight = 0.0f;
    zoneWidth = 0.0f;
    const BoxFit fit =
        FitIntoBox(pictureWidth, pictureHeight, project.previewWidth, project.previewHeight);
    if (fit.scale == 0.0)
        return;
    // The canvas without truncation.
    const double canvasW = fit.canvasWidth;
    const double canvasH = fit.canvasHeight;
    const double dw = project.previewWidth;
    const double dh = project.previewHeight;
    zoneHeight =
        static_cast<float>((static_cast<double>(project.sub[3]) - project.sub[1]) * canvasH / dh);
    zoneWidth =
        static_cast<float>((static_cast<double>(project.sub[2]) - project.sub[0]) * canvasW / dw);
}

}  // namespace pelorin
