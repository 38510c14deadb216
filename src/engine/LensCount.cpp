/*
 * Turns lpi and print size into lens counts: it validates the values, computes L, truncates to
 * whole lenses and rounds the margin.
 */
#include "LensCount.h"

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {

bool PositiveFinite(float v) {
    return v > 0.0f && std::isfinite(v);
}

}  // namespace

double SheetLensesPerCm(float lpi) {
    return static_cast<double>(lpi) * static_cast<double>(kLensesPerInchToCm);
}

bool PrintValuesUsable(float lpi, float widthCm, float heightCm) {
    return PositiveFinite(lpi) && PositiveFinite(widthCm) && PositiveFinite(heightCm);
}

double WholeLenses(double lenses) {
    // Example: a count that should be 100 but comes back as 99.99999 becomes about 100.0001, which
    // truncates to 100.
    return std::trunc(lenses * (1.0 + 1e-6));
}

WholeLensSize CorrectToWholeLenses(double L, float widthCm, float heightCm, bool flip) {
    const double W = widthCm;
    const double H = heightCm;
    const double aspect = H / W;
    WholeLensSize s;
    s.nL = WholeLenses(L * (flip ? H : W));
    if (!flip) {
        s.widthCm = static_cast<float>(s.nL / L);
        // The other side follows through the height-to-width ratio of the sizes as given.
        s.heightCm = static_cast<float>(static_cast<double>(s.widthCm) * aspect);
    } else {
        s.heightCm = static_cast<float>(s.nL / L);
        s.widthCm = static_cast<float>(static_cast<double>(s.heightCm) / aspect);
    }
    return s;
}

LensMargin RoundMarginToLenses(double L, float marginMm) {
    const double m = std::isfinite(marginMm) ? std::max(0.0, static_cast<double>(marginMm)) : 0.0;
    LensMargin margin;
    margin.wholeLenses = WholeLenses(m * 0.1 * L);
    // Example: with L = 30 and m = 5.05 mm, wholeLenses = trunc(15.15) = 15, marginMm =
    // trunc(151.5) / 30 ≈ 5.0333, stripLimit ≈ 15.1, so strip = 16 - 1 = 15.
    margin.marginMm = static_cast<float>(WholeLenses(L * m) / L);
    const double stripLimit = static_cast<double>(margin.marginMm) * 0.1 * L;
    // The rounded margin never holds more lenses than the given one; the
    // bound keeps float rounding from marking a lens past the margin.
    const double strip = stripLimit > 1.0 ? std::ceil(stripLimit) - 1.0 : 0.0;
    margin.stripLenses = std::min(strip, margin.wholeLenses);
    return margin;
}

}  // namespace pelorin
