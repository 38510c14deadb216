#include "InterleaveGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "StdImage.h"

namespace pelorin {

namespace {

bool PositiveFinite(float v) {
    return v > 0.0f && std::isfinite(v);
}

InterleaveGeometry Refuse(std::string message) {
    InterleaveGeometry g;
    g.message = std::move(message);
    return g;
}

// The printed lens count and margin in whole lens blocks, shared by both modes.
// m is written back as trunc(L * m) / L; the margin covers trunc(m * 0.1 * L)
// lenses of the given (not yet rounded) margin.
void ComputeMargin(double L, double marginMm, int blockLines, InterleaveGeometry& g,
                   double& marginPx) {
    const double m = std::max(0.0, marginMm);
    marginPx = std::trunc(m * 0.1 * L) * blockLines;
    g.marginMm = static_cast<float>(std::trunc(L * m) / L);
    // The strip marks lenses k = 1, 2, ... while k < m * 0.1 * L with the rounded m.
    const double limit = static_cast<double>(g.marginMm) * 0.1 * L;
    // Held to an int's range: a margin that large is refused by the size check.
    g.marginLenses = limit > 1.0 ? static_cast<int>(std::min(std::ceil(limit) - 1, 1e9)) : 0;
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
    if (!PositiveFinite(r.lpi) || !PositiveFinite(r.widthCm) || !PositiveFinite(r.heightCm))
        return Refuse(kNonPositiveValuesMessage);
    if (r.viewCount < 1 || r.zoneWidth < 0 || r.zoneHeight < 0)
        return Refuse({});

    const double N = r.viewCount;
    const double L = static_cast<double>(r.lpi) * static_cast<double>(kLensesPerInchToCm);
    const double W = r.widthCm;
    const double H = r.heightCm;
    const double aspect = H / W;  // kept when the lens direction is corrected

    InterleaveGeometry g;
    g.lensesPerCm = L;
    double marginPx = 0.0;

    if (!r.flip) {
        double n = std::trunc(r.zoneWidth / (L * W));
        if (n * N * W * L > kMaxInterleaveWidth || n == 0.0)
            n = 1.0;
        if (N * n * W * L > kMaxInterleaveWidth)
            return Refuse(WidthLimitMessage(kMaxInterleaveWidth / (N * n * L)));
        const double nL = std::trunc(L * W);
        if (nL < 1.0)
            return Refuse(kBelowOneLensMessage);
        g.widthCm = static_cast<float>(nL / L);
        g.heightCm = static_cast<float>(static_cast<double>(g.widthCm) * aspect);
        const double blockLines = N * n;
        const double outW = std::trunc(N * n * nL);
        ComputeMargin(L, r.marginMm, static_cast<int>(blockLines), g, marginPx);
        if (!FitsInPicture(outW + marginPx, r.zoneHeight))
            return Refuse(TooLargeMessage(outW + marginPx, r.zoneHeight));
        g.n = static_cast<int>(n);
        g.nL = static_cast<int>(nL);
        g.outWidth = static_cast<int>(outW + marginPx);
        g.outHeight = r.zoneHeight;
        g.stripWidth = static_cast<int>(std::trunc(n * nL));
        g.stripHeight = r.zoneHeight;
    } else {
        const double nL = std::trunc(L * H);
        if (nL < 1.0)
            return Refuse(kBelowOneLensMessage);
        // With at least one lens, L * H >= 1, so n stays within the zone height.
        double n = std::trunc(r.zoneHeight / (L * H));
        if (n == 0.0)
            n = 1.0;
        g.heightCm = static_cast<float>(nL / L);
        g.widthCm = static_cast<float>(static_cast<double>(g.heightCm) / aspect);
        const double outH = std::trunc(N * n * nL);
        ComputeMargin(L, r.marginMm, static_cast<int>(N * n), g, marginPx);
        if (!FitsInPicture(r.zoneWidth, outH + marginPx))
            return Refuse(TooLargeMessage(r.zoneWidth, outH + marginPx));
        g.n = static_cast<int>(n);
        g.nL = static_cast<int>(nL);
        g.outWidth = r.zoneWidth;
        g.outHeight = static_cast<int>(outH + marginPx);
        g.stripWidth = r.zoneWidth;
        g.stripHeight = static_cast<int>(std::trunc(n * nL));
    }
    g.marginPx = static_cast<int>(marginPx);
    g.ok = true;
    return g;
}

}  // namespace pelorin
