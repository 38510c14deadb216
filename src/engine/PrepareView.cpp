// Full-resolution preparation of one view: the preview's alignment replayed on
// the file's own pixels. The order (contrast, brightness; fit; slot 1 + 2 zoom
// and rotation about the centre, then their shift; the zone; slot 3's zoom and
// rotation about the zone's centre, then its shift) is the order the preview
// applies them, so the print shows the preview's geometry.
//
// PrepareView skips the steps that cannot change a byte (zoom 1 and angle 0,
// a zero shift, neutral contrast and brightness) and, for 24-bit pictures,
// resamples only the zone: the last resampling before the crop (the fit, or
// the slot 1 + 2 zoom and rotation) computes just the window of its result
// the shifted zone keeps. PrepareViewReference runs every step as written;
// the tests hold the two to identical bytes.
#include "PrepareView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "BoxFit.h"
#include "CoordinateTransform.h"
#include "ImageFile.h"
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

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A shift that moves a 24-bit picture entirely out is as good as any larger
// one, and 1- and 8-bit pictures wrap around: either way the shift fits an int
// without changing the result.
int ShiftWithin(int64_t shift, uint32_t extent, uint16_t bits) {
    const int64_t e = extent;
    if (e == 0)
        return 0;
    if (bits == 24)
        return static_cast<int>(std::clamp<int64_t>(shift, -e, e));
    return static_cast<int>(((shift % e) + e) % e);
}

bool Displace(CImage& img, int64_t dx, int64_t dy) {
    return img.CopyDisplace(ShiftWithin(dx, img.GetWidth(), img.GetBits()),
                            ShiftWithin(dy, img.GetHeight(), img.GetBits()));
}

// The fit at scale 1 when the picture's centre is a whole pixel (even sides)
// and the canvas is at least as large: every canvas pixel is either exactly a
// picture pixel or the black background, so rows are copied, not resampled.
bool IsWholePixelPlacement(const CImage& s, const FitGeometry& fit) {
    return (s.GetBits() == 8 || s.GetBits() == 24) && s.GetWidth() % 2 == 0 &&
           s.GetHeight() % 2 == 0 && fit.canvasWidth >= static_cast<int64_t>(s.GetWidth()) &&
           fit.canvasHeight >= static_cast<int64_t>(s.GetHeight());
}

CImage PlaceOnCanvas(CImage&& s, const FitGeometry& fit) {
    const uint32_t cw = static_cast<uint32_t>(fit.canvasWidth);
    const uint32_t ch = static_cast<uint32_t>(fit.canvasHeight);
    if (cw == s.GetWidth() && ch == s.GetHeight())
        return std::move(s);
    CImage canvas;
    if (!canvas.AllocUninitialised(cw, ch, s.GetBits()))
        return canvas;
    canvas.SetPalette(s.GetPalette());
    // Canvas pixel i samples picture pixel i - cw div 2 + sw / 2. Each canvas
    // byte is written once: black borders around the copied rows.
    const size_t bpp = s.GetBits() / 8;
    const uint32_t ox = cw / 2 - s.GetWidth() / 2;
    const uint32_t oy = ch / 2 - s.GetHeight() / 2;
    const size_t left = ox * bpp;
    const size_t rowBytes = s.GetWidth() * bpp;
    const size_t stride = canvas.GetRowStride();
    for (uint32_t y = 0; y < ch; ++y) {
        uint8_t* row = canvas.Row(y);
        if (y < oy || y >= oy + s.GetHeight()) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memset(row, 0, left);
        std::memcpy(row + left, s.Row(y - oy), rowBytes);
        std::memset(row + left + rowBytes, 0, stride - left - rowBytes);
    }
    return canvas;
}

// The zone [x0, x1) x [y0, y1) of img after img was shifted by (dx, dy) (each
// pixel taking the value at (x + dx, y + dy), black where that lies outside):
// one pass instead of a shifted copy of the whole picture and a crop.
// 24 bits only (other depths wrap around when shifted). False, out
// unchanged, for a rectangle the crop would refuse.
bool ShiftedZone(const CImage& img, int64_t dx, int64_t dy, int x0, int y0, int x1, int y1,
                 CImage& out) {
    const int64_t w = img.GetWidth();
    const int64_t h = img.GetHeight();
    if (img.IsEmpty() || x0 >= x1 || y0 >= y1 || x0 < 0 || y0 < 0 || x1 > w || y1 > h)
        return false;
    CImage zone;
    if (!zone.Alloc(static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0), 24, 0))
        return false;
    // Columns of the zone whose source column lies inside the picture.
    const int64_t sx0 = int64_t{x0} + dx;  // source column of zone column 0
    const int64_t first = std::clamp<int64_t>(-sx0, 0, x1 - x0);
    const int64_t last = std::clamp<int64_t>(w - sx0, 0, x1 - x0);  // exclusive
    if (first < last) {
        const size_t bytes = static_cast<size_t>(last - first) * 3;
        for (int64_t y = 0; y < y1 - y0; ++y) {
            const int64_t sy = y + y0 + dy;
            if (sy < 0 || sy >= h)
                continue;
            std::memcpy(zone.Row(static_cast<uint32_t>(y)) + first * 3,
                        img.Row(static_cast<uint32_t>(sy)) + (sx0 + first) * 3, bytes);
        }
    }
    out = std::move(zone);
    return true;
}

// The same zone as ShiftedZone, of a canvasW x canvasH picture that is not
// built: compute(window, part) resamples just the window of it the zone keeps
// (the rest of the zone is the shift's black). False, out unchanged, as
// ShiftedZone, or when compute fails.
template <class Compute>
bool ShiftedZoneOf(int64_t canvasW, int64_t canvasH, int64_t dx, int64_t dy, int x0, int y0, int x1,
                   int y1, const Compute& compute, CImage& out) {
    if (x0 >= x1 || y0 >= y1 || x0 < 0 || y0 < 0 || x1 > canvasW || y1 > canvasH)
        return false;
    const int64_t zw = int64_t{x1} - x0, zh = int64_t{y1} - y0;
    const int64_t sx0 = int64_t{x0} + dx, sy0 = int64_t{y0} + dy;
    const int64_t firstCol = std::clamp<int64_t>(-sx0, 0, zw);
    const int64_t lastCol = std::clamp<int64_t>(canvasW - sx0, 0, zw);  // exclusive
    const int64_t firstRow = std::clamp<int64_t>(-sy0, 0, zh);
    const int64_t lastRow = std::clamp<int64_t>(canvasH - sy0, 0, zh);
    CImage part;
    if (firstCol < lastCol && firstRow < lastRow) {
        const ResampleWindow window{static_cast<int>(canvasW),
                                    static_cast<int>(canvasH),
                                    static_cast<int>(sx0 + firstCol),
                                    static_cast<int>(sy0 + firstRow),
                                    static_cast<int>(lastCol - firstCol),
                                    static_cast<int>(lastRow - firstRow)};
        if (!compute(window, part))
            return false;
        if (part.GetWidth() == zw && part.GetHeight() == zh) {
            out = std::move(part);  // the usual case: the zone lies inside the canvas
            return true;
        }
    }
    CImage zone;
    if (!zone.Alloc(static_cast<uint32_t>(zw), static_cast<uint32_t>(zh), 24, 0))
        return false;
    for (uint32_t y = 0; y < part.GetHeight(); ++y)
        std::memcpy(zone.Row(static_cast<uint32_t>(firstRow + y)) + firstCol * 3, part.Row(y),
                    size_t{part.GetWidth()} * 3);
    out = std::move(zone);
    return true;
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

// The steps from the fit to the zone, each on the whole picture.
CImage PrepareZone(CImage s, const FitGeometry& fit, double z, double a, bool shifted, int64_t dx,
                   int64_t dy, int zx0, int zy0, int zx1, int zy1, const PrepareProgress& progress,
                   bool shortcuts) {
    const uint32_t sw = s.GetWidth();
    const uint32_t sh = s.GetHeight();
    CImage lc;
    if (shortcuts && IsWholePixelPlacement(s, fit)) {
        lc = PlaceOnCanvas(std::move(s), fit);
    } else {
        CCoordinateTransform::ScaleFixed(s, lc, sw * 0.5, sh * 0.5, fit.canvasWidth,
                                         fit.canvasHeight, 1.0, 1.0, 0);
    }
    s.Empty();
    Report(progress, 2);

    // Slots 1 and 2: zoom and rotation about the canvas centre.
    CImage o;
    if (shortcuts && IsIdentity(z, a)) {
        o = std::move(lc);
    } else {
        CCoordinateTransform::ScaleAndRotateFixed(lc, o, lc.GetWidth() / 2, lc.GetHeight() / 2,
                                                  static_cast<int>(lc.GetWidth()),
                                                  static_cast<int>(lc.GetHeight()), z, z, a, 0);
    }
    lc.Empty();
    Report(progress, 3);

    // Slots 1 and 2: the shift, scaled to full resolution; then the zone.
    if (shortcuts && o.GetBits() == 24) {
        Report(progress, 4);
        ShiftedZone(o, dx, dy, zx0, zy0, zx1, zy1, s);
    } else {
        if (shifted)
            Displace(o, dx, dy);
        Report(progress, 4);
        s.CopySubImage(o, zx0, zy0, zx1, zy1);
    }
    o.Empty();
    Report(progress, 5);
    return s;
}

// Slot 3 on the zone s.
CImage FinishSlot3(const PrintProject& project, const ViewEntry& view, double f, CImage&& s,
                   const PrepareProgress& progress, bool shortcuts) {
    CImage o;

    // Slot 3 ("Calcul", where the zone filled the preview enlarged by 1 / g):
    // zoom and rotation about the zone's centre, then the shift.
    const double zoom3 = view.zoom[3];
    const double angle3 = view.angle[3];
    if (shortcuts && IsIdentity(zoom3, angle3)) {
        o = std::move(s);
    } else {
        CCoordinateTransform::ScaleAndRotateFixed(
            s, o, s.GetWidth() / 2, s.GetHeight() / 2, static_cast<int>(s.GetWidth()),
            static_cast<int>(s.GetHeight()), zoom3, zoom3, angle3, 0);
    }
    s.Empty();
    if (view.posx[3] != 0 || view.posy[3] != 0)
        Displace(o, Slot3Shift(project, view.posx[3], f), Slot3Shift(project, view.posy[3], f));
    Report(progress, 6);
    return o;
}

// decoded: the picture of view.path when the caller decoded it already (it
// is taken over), null to read the file here.
CImage Prepare(const PrintProject& project, const ViewEntry& view, CImage* decoded,
               const PrepareProgress& progress, bool shortcuts) {
    CImage s;
    if (decoded)
        s = std::move(*decoded);
    if (s.IsEmpty() && (decoded || !LoadImageFile(view.path, s))) {
        ShowUserMessage("Loading failed");
        return {};
    }
    // As when the view was added: 1-bit pictures are resampled as 8-bit blends.
    s = WidenOneBit(std::move(s));
    const uint32_t sw = s.GetWidth();
    const uint32_t sh = s.GetHeight();

    // Contrast, then brightness, each once with the accumulated value.
    if (!shortcuts || view.contrast != 1.0f)
        s.ScaleIntensity(view.contrast);
    if (!shortcuts || view.brightness != 0)
        s.ApplyBias(
            static_cast<int16_t>(std::clamp<int32_t>(view.brightness, INT16_MIN, INT16_MAX)));
    Report(progress, 1);

    // Fit to the preview's proportions, centred on a black canvas.
    const ViewAlignment al = AlignmentOf(project, view, sw, sh);
    const FitGeometry& fit = al.fit;
    const double f = al.f;
    const double z = al.zoom12;
    const double a = al.angle12;
    const int64_t dx = al.shiftX;
    const int64_t dy = al.shiftY;
    const int zx0 = al.zoneX0;
    const int zy0 = al.zoneY0;
    const int zx1 = al.zoneX1;
    const int zy1 = al.zoneY1;
    CImage lc;
    if (shortcuts && s.GetBits() == 24 && fit.canvasWidth > 0 && fit.canvasHeight > 0) {
        // Only the zone survives the crop: the last resampling before it (the
        // fit, or the zoom and rotation) computes just the zone's pixels, with
        // the shift folded into the window, and the full canvas is built only
        // when it is rotated.
        CImage zone;
        if (IsIdentity(z, a)) {
            Report(progress, 2);
            Report(progress, 3);
            Report(progress, 4);
            ShiftedZoneOf(
                fit.canvasWidth, fit.canvasHeight, dx, dy, zx0, zy0, zx1, zy1,
                [&](const ResampleWindow& w, CImage& part) {
                    return ScaleWindow(s, part, sw * 0.5, sh * 0.5, w, 1.0, 1.0, 0);
                },
                zone);
        } else {
            if (IsWholePixelPlacement(s, fit))
                lc = PlaceOnCanvas(std::move(s), fit);
            else
                CCoordinateTransform::ScaleFixed(s, lc, sw * 0.5, sh * 0.5, fit.canvasWidth,
                                                 fit.canvasHeight, 1.0, 1.0, 0);
            s.Empty();
            Report(progress, 2);
            if (lc.IsEmpty()) {
                // Reported as the rotation of the whole canvas reports it.
                CImage none;
                CCoordinateTransform::ScaleAndRotateFixed(lc, none, 0, 0, fit.canvasWidth,
                                                          fit.canvasHeight, z, z, a, 0);
            } else {
                ShiftedZoneOf(
                    lc.GetWidth(), lc.GetHeight(), dx, dy, zx0, zy0, zx1, zy1,
                    [&](const ResampleWindow& w, CImage& part) {
                        return ScaleAndRotateWindow(lc, part, lc.GetWidth() / 2, lc.GetHeight() / 2,
                                                    w, z, z, a, 0);
                    },
                    zone);
            }
            Report(progress, 3);
            Report(progress, 4);
        }
        lc.Empty();
        s = std::move(zone);
        Report(progress, 5);
    } else {
        const bool shifted =
            view.posx[1] + int64_t{view.posx[2]} != 0 || view.posy[1] + int64_t{view.posy[2]} != 0;
        s = PrepareZone(std::move(s), fit, z, a, shifted, dx, dy, zx0, zy0, zx1, zy1, progress,
                        shortcuts);
    }
    return FinishSlot3(project, view, f, std::move(s), progress, shortcuts);
}

}  // namespace

FitGeometry FitToPreview(int sw, int sh, int previewW, int previewH) {
    FitGeometry fit;
    const BoxFit box = FitIntoBox(sw, sh, previewW, previewH);
    if (box.scale == 0.0)
        return fit;
    // The side the picture fills keeps its length; the other is truncated.
    fit.canvasWidth = box.byHeight ? ClampToInt(TruncToInt64(box.canvasWidth)) : sw;
    fit.canvasHeight = box.byHeight ? sh : ClampToInt(TruncToInt64(box.canvasHeight));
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
    al.zoneX0 = ClampToInt(TruncToInt64(project.sub[0] * f));
    al.zoneY0 = ClampToInt(TruncToInt64(project.sub[1] * f));
    al.zoneX1 = ClampToInt(TruncToInt64(project.sub[2] * f));
    al.zoneY1 = ClampToInt(TruncToInt64(project.sub[3] * f));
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
    return Prepare(project, view, nullptr, progress, true);
}

CImage PrepareDecodedView(const PrintProject& project, const ViewEntry& view, bool loaded,
                          CImage&& decoded, const PrepareProgress& progress) {
    CImage none;
    return Prepare(project, view, loaded ? &decoded : &none, progress, true);
}

CImage PrepareViewReference(const PrintProject& project, const ViewEntry& view,
                            const PrepareProgress& progress) {
    return Prepare(project, view, nullptr, progress, false);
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
