/*
 * Checks a device print request and turns it into a picture size in device pixels, then says what
 * each device line across the lenses shows. ComputeDevicePrintGeometry stops at the first failing
 * check with its user message. It then corrects the size to whole lenses, rounds the margin to
 * lenses, adds the margin along the lens-crossing side and converts inches to pixels at dpi.
 * DeviceLensLines needs an ok geometry and reads its marginLenses, stripLenses and nL to sort each
 * line's lens phase into margin, strip, view or uncovered.
 */
#include "DevicePrintGeometry.h"

#include <algorithm>
#include <cmath>

#include "LensCount.h"

namespace pelorin {

namespace {

// A refusal keeps ok false and every size at zero; the empty message used when there are no views
// means the caller has nothing to show.
DevicePrintGeometry Refuse(std::string message) {
    DevicePrintGeometry g;
    g.message = std::move(message);
    return g;
}

}  // namespace

DevicePrintGeometry ComputeDevicePrintGeometry(const DevicePrintRequest& r) {
    if (!PrintValuesUsable(r.lpi, r.widthCm, r.heightCm))
        return Refuse(kNonPositiveValuesMessage);
    // Written as a negated range test so that a NaN dpi is refused too.
    if (!(r.dpi >= kMinPrintDpi && r.dpi <= kMaxPrintDpi))
        return Refuse(kDpiRangeMessage);
    if (r.viewCount < 1)
        return Refuse({});

    // The lenses and the margin as the interleave counts them.
    const double L = SheetLensesPerCm(r.lpi);
    const WholeLensSize size = CorrectToWholeLenses(L, r.widthCm, r.heightCm, r.flip);
    if (size.nL < 1.0)
        return Refuse(kBelowOneLensMessage);
    const LensMargin margin = RoundMarginToLenses(L, r.marginMm);

    const double marginCm = static_cast<double>(margin.marginMm) * 0.1;
    // The margin lies across the lenses, so it widens the picture in 3D and lengthens it in Flip.
    const double widthIn =
        (static_cast<double>(size.widthCm) + (r.flip ? 0.0 : marginCm)) / kCmPerInch;
    const double heightIn =
        (static_cast<double>(size.heightCm) + (r.flip ? marginCm : 0.0)) / kCmPerInch;
    const double width = std::round(widthIn * r.dpi);
    const double height = std::round(heightIn * r.dpi);
    // The negated test also refuses NaN, and the upper bound keeps the int casts below in range.
    if (!(width >= 1.0 && height >= 1.0 && width <= kMaxPrintSide && height <= kMaxPrintSide))
        return Refuse(kTooLargeMessage);

    DevicePrintGeometry g;
    g.nL = static_cast<int>(size.nL);
    g.marginLenses = static_cast<int>(margin.wholeLenses);
    g.stripLenses = static_cast<int>(margin.stripLenses);
    g.width = static_cast<int>(width);
    g.height = static_cast<int>(height);
    g.dpi = r.dpi;
    g.pixelsPerLens = r.dpi / static_cast<double>(r.lpi);
    g.widthCm = size.widthCm;
    g.heightCm = size.heightCm;
    g.marginMm = margin.marginMm;
    g.ok = true;
    return g;
}

std::vector<LensLine> DeviceLensLines(const DevicePrintRequest& r, const DevicePrintGeometry& g) {
    std::vector<LensLine> lines;
    if (!g.ok)
        return lines;
    const int count = r.flip ? g.height : g.width;
    const int N = r.viewCount;
    const double lensesPerPixel = static_cast<double>(r.lpi) / g.dpi;
    const double viewsEnd = static_cast<double>(g.marginLenses) + g.nL;
    lines.resize(static_cast<size_t>(count));
    for (int l = 0; l < count; ++l) {
        double p = (l + 0.5) * lensesPerPixel;
        // The last line's centre can land a rounding error past the views'
        // last lens: it still belongs to that lens.
        if (p >= viewsEnd && p - viewsEnd < 1e-6 * viewsEnd)
            p = std::nextafter(viewsEnd, 0.0);
        const double lens = std::floor(p);
        // The product can round up to N when the fraction is just below 1; min keeps slot at N-1.
        const int slot = std::min(N - 1, static_cast<int>((p - lens) * N));
        const int view = N - 1 - slot;  // mirrored: view 0 at the lens's end
        LensLine& line = lines[static_cast<size_t>(l)];
        // Only the first stripLenses margin lenses carry the strip; the other margin lenses stay
        // kBlack.
        if (lens < g.marginLenses) {
            if (lens + 1 <= g.stripLenses)
                line.view = view < N / 2 ? LensLine::kBlue : LensLine::kRed;
        } else if (p < viewsEnd) {
            line.view = view;
            // Runs from 0 at the views' first lens towards 1 at their end.
            line.position = (p - g.marginLenses) / g.nL;
        }
    }
    return lines;
}

}  // namespace pelorin
