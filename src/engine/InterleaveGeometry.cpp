#include "InterleaveGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "StdImage.h"

namespace pelorin {

namespace {

InterleaveGeometry Refuse(std::string message) {
    InterleaveGeometry g;
    g.message = std::move(message);
    return g;
}

bool FitsInPicture(double width, double height) {
    // The result is 24-bit; its memory, not its sides, bounds it.
    return width >= 1 && height >= 1 && width <= CStdImage::kMaxSide &&
           height <= CStdImage::kMaxSide &&
           CStdImage::FitsMemoryBudget(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
}

// The refusal of a result above the memory budget says how much it needs.
std::string TooLargeMessage(double width, double height) {
    const double mib = std::trunc(width * 3.0 + 3.0) * height / (1024.0 * 1024.0);
    char number[64];
    auto r = std::to_chars(number, number + sizeof number, mib, std::chars_format::fixed, 0);
    return std::string(kTooLargeMessage) + "\nIl lui faudrait " + std::string(number, r.ptr) +
           " Mio de mémoire, plus que les " + std::to_string(CStdImage::MemoryBudgetBytes() >> 20) +
           " Mio permis.";
}

}  // namespace

std::string WidthLimitMessage(double maxWidthCm) {
    char number[64];
    auto r = std::to_chars(number, number + sizeof number, maxWidthCm, std::chars_format::fixed, 6);
    return "Pour ce nombre d'images et cette résolution,\nla largeur doit être inférieur à " +
           std::string(number, r.ptr) + " cm.";
}

InterleaveGeometry ComputeInterleaveGeometry(const InterleaveRequest& r) {
    if (!PrintValuesUsable(r.lpi, r.widthCm, r.heightCm))
        return Refuse(kNonPositiveValuesMessage);
    if (r.viewCount < 1 || r.zoneWidth < 0 || r.zoneHeight < 0)
        return Refuse({});

    const double N = r.viewCount;
    const double L = SheetLensesPerCm(r.lpi);
    const double W = r.widthCm;
    const double H = r.heightCm;

    // Pixels per view per lens follow the zone across the lenses; in 3D the
    // output width is limited, Flip prints have no such limit.
    double n = 0.0;
    if (!r.flip) {
        n = std::trunc(r.zoneWidth / (L * W));
        if (n * N * W * L > kMaxInterleaveWidth || n == 0.0)
            n = 1.0;
        if (N * n * W * L > kMaxInterleaveWidth)
            return Refuse(WidthLimitMessage(kMaxInterleaveWidth / (N * n * L)));
    }
    const WholeLensSize size = CorrectToWholeLenses(L, r.widthCm, r.heightCm, r.flip);
    if (size.nL < 1.0)
        return Refuse(kBelowOneLensMessage);
    if (r.flip) {
        // With at least one lens, L * H >= 1, so n stays within the zone height.
        n = std::trunc(r.zoneHeight / (L * H));
        if (n == 0.0)
            n = 1.0;
    }
    const double nL = size.nL;
    const LensMargin margin = RoundMarginToLenses(L, r.marginMm);
    const double marginPx = margin.wholeLenses * N * n;
    const double lensLines = std::trunc(N * n * nL);  // the views' lines across the lenses
    const double outW = r.flip ? r.zoneWidth : lensLines + marginPx;
    const double outH = r.flip ? lensLines + marginPx : r.zoneHeight;
    if (!FitsInPicture(outW, outH))
        return Refuse(TooLargeMessage(outW, outH));

    InterleaveGeometry g;
    g.lensesPerCm = L;
    g.n = static_cast<int>(n);
    g.nL = static_cast<int>(nL);
    g.marginPx = static_cast<int>(marginPx);
    g.marginLenses = static_cast<int>(margin.stripLenses);
    g.outWidth = static_cast<int>(outW);
    g.outHeight = static_cast<int>(outH);
    const int stripLines = static_cast<int>(std::trunc(n * nL));
    g.stripWidth = r.flip ? r.zoneWidth : stripLines;
    g.stripHeight = r.flip ? stripLines : r.zoneHeight;
    g.widthCm = size.widthCm;
    g.heightCm = size.heightCm;
    g.marginMm = margin.marginMm;
    g.ok = true;
    return g;
}

}  // namespace pelorin
