/*
 * Derives two defaults: a parallax in pixels from the lens and print size, and the median depth of
 * a small central patch of a depth map.
 */
#include "DepthDefaults.h"

#include <algorithm>
#include <vector>

namespace pelorin::depth {

double DefaultParallax(uint32_t photoWidth, int views, float lpi, float printWidthCm) {
    const double cap = photoWidth / 30.0;
    // The negated tests also send NaN sizes to the cap.
    if (!(lpi > 0.0f) || !(printWidthCm > 0.0f) || views < 2)
        return cap;
    const double lensCm = 2.54 / lpi;
    const double pixelsPerCm = photoWidth / static_cast<double>(printWidthCm);
    // For a 3000-pixel photograph printed 14 cm wide with 10 views at 62.4 lpi: 9 × 0.0407 cm ×
    // 214.3 px/cm ≈ 78.5, under the cap of 100.
    return std::min(cap, (views - 1) * lensCm * pixelsPerCm);
}

double CentreKeyDepth(const DepthMap& field) {
    if (field.Empty())
        return 0.0;
    // A 640 × 480 map gives a 24-pixel square; the floor of 1 keeps tiny maps sampled.
    const uint32_t side = std::max<uint32_t>(1, std::min(field.width, field.height) / 20);
    const uint32_t x0 = (field.width - std::min(side, field.width)) / 2;
    const uint32_t y0 = (field.height - std::min(side, field.height)) / 2;
    std::vector<uint16_t> patch;
    for (uint32_t y = y0; y < std::min(y0 + side, field.height); ++y) {
        const uint16_t* row = field.Row(y);
        patch.insert(patch.end(), row + x0, row + std::min(x0 + side, field.width));
    }
    // With an even count this takes the upper of the two middle values.
    auto middle = patch.begin() + patch.size() / 2;
    std::nth_element(patch.begin(), middle, patch.end());
    return *middle / static_cast<double>(kLevelsPerGrey);
}

}  // namespace pelorin::depth
