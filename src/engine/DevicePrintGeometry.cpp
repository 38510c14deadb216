#include "DevicePrintGeometry.h"

#include <algorithm>
#include <cmath>

#include "InterleaveGeometry.h"
#include "Units.h"

namespace pelorin {

namespace {

bool PositiveFinite(double v) {
    return v > 0.0 && std::isfinite(v);
}

DevicePrintGeometry Refuse(std::string message) {
    DevicePrintGeometry g;
    g.message = std::move(message);
    return g;
}

// trunc for counts of lenses. A value computed from a size already corrected
// to whole lenses comes back a hair under the whole number through float
// rounding; a relative millionth lets it keep its count.
double WholeLenses(double lenses) {
    return std::trunc(lenses * (1.0 + 1e-6));
}

}  // namespace

DevicePrintGeometry ComputeDevicePrintGeometry(const DevicePrintRequest& r) {
    if (!PositiveFinite(r.lpi) || !PositiveFinite(r.widthCm) || !PositiveFinite(r.heightCm))
        return Refuse(kNonPositiveValuesMessage);
    if (!(r.dpi >= kMinPrintDpi && r.dpi <= kMaxPrintDpi))
        return Refuse(kDpiRangeMessage);
    if (r.viewCount < 1)
        return Refuse({});

    const double L = static_cast<double>(r.lpi) * static_cast<double>(kLensesPerInchToCm);
    const double W = r.widthCm;
    const double H = r.heightCm;
    const double aspect = H / W;

    DevicePrintGeometry g;
    // Across the lenses: whole lenses, the other side keeps the proportion.
    const double nL = WholeLenses(L * (r.flip ? H : W));
    if (nL < 1.0)
        return Refuse(kBelowOneLensMessage);
    if (!r.flip) {
        g.widthCm = static_cast<float>(nL / L);
        g.heightCm = static_cast<float>(static_cast<double>(g.widthCm) * aspect);
    } else {
        g.heightCm = static_cast<float>(nL / L);
        g.widthCm = static_cast<float>(static_cast<double>(g.heightCm) / aspect);
    }
    // The margin as the interleave rounds it: whole lenses of the given
    // margin, the written-back margin on tenths of a lens, and the strip on
    // lenses k = 1, 2, ... while k < m * 0.1 * L.
    const double m = std::isfinite(r.marginMm) ? std::max(0.0, double(r.marginMm)) : 0.0;
    const double marginLenses = WholeLenses(m * 0.1 * L);
    g.marginMm = static_cast<float>(WholeLenses(L * m) / L);
    const double stripLimit = static_cast<double>(g.marginMm) * 0.1 * L;
    const double stripLenses = stripLimit > 1.0 ? std::ceil(stripLimit) - 1.0 : 0.0;

    const double marginCm = static_cast<double>(g.marginMm) * 0.1;
    const double widthIn =
        (static_cast<double>(g.widthCm) + (r.flip ? 0.0 : marginCm)) / kCmPerInch;
    const double heightIn =
        (static_cast<double>(g.heightCm) + (r.flip ? marginCm : 0.0)) / kCmPerInch;
    const double width = std::round(widthIn * r.dpi);
    const double height = std::round(heightIn * r.dpi);
    if (!(width >= 1.0 && height >= 1.0 && width <= kMaxPrintSide && height <= kMaxPrintSide))
        return Refuse(kTooLargeMessage);

    g.nL = static_cast<int>(nL);
    g.marginLenses = static_cast<int>(marginLenses);
    g.stripLenses = static_cast<int>(std::min(stripLenses, marginLenses));
    g.width = static_cast<int>(width);
    g.height = static_cast<int>(height);
    g.dpi = r.dpi;
    g.pixelsPerLens = r.dpi / static_cast<double>(r.lpi);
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
        const int slot = std::min(N - 1, static_cast<int>((p - lens) * N));
        const int view = N - 1 - slot;  // mirrored: view 0 at the lens's end
        LensLine& line = lines[static_cast<size_t>(l)];
        if (lens < g.marginLenses) {
            if (lens + 1 <= g.stripLenses)
                line.view = view < N / 2 ? LensLine::kBlue : LensLine::kRed;
        } else if (p < viewsEnd) {
            line.view = view;
            line.position = (p - g.marginLenses) / g.nL;
        }
    }
    return lines;
}

}  // namespace pelorin
