/*
 * Builds preview material from a scene. It shrinks the photograph by box averaging and resamples
 * the full-size field to the same size. It then combines the two outer views into a red/cyan
 * anaglyph.
 */
#include "DepthPreview.h"

#include <algorithm>
#include <cmath>

#include "DepthField.h"

namespace pelorin::depth {
namespace {

// Each target pixel the mean of the source pixels it covers (at least one).
CImage AverageDown(const CImage& photo, uint32_t width, uint32_t height) {
    CImage out(width, height, 24);
    const uint32_t sw = photo.GetWidth(), sh = photo.GetHeight();
    for (uint32_t y = 0; y < height; ++y) {
        // Row span [y0, y1) of source rows. For example, with sh=10 and height=3 the spans are
        // 0..3, 3..6 and 6..10. The max keeps each span at least one row. The 64-bit products
        // avoid overflow.
        const uint32_t y0 = uint64_t{y} * sh / height;
        const uint32_t y1 = std::max<uint32_t>(y0 + 1, uint64_t{y + 1} * sh / height);
        uint8_t* o = out.Row(y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t x0 = uint64_t{x} * sw / width;
            const uint32_t x1 = std::max<uint32_t>(x0 + 1, uint64_t{x + 1} * sw / width);
            uint64_t sum[3] = {0, 0, 0};
            for (uint32_t sy = y0; sy < y1; ++sy) {
                const uint8_t* p = photo.Row(sy) + 3 * size_t{x0};
                for (uint32_t sx = x0; sx < x1; ++sx, p += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
            }
            // count is at least 1, and adding count/2 rounds the mean to nearest.
            const uint64_t count = uint64_t{x1 - x0} * (y1 - y0);
            for (int c = 0; c < 3; ++c)
                o[3 * x + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace

DepthScene ShrinkDepthScene(const DepthScene& scene, uint32_t maxWidth, uint32_t maxHeight,
                            double& factor) {
    const uint32_t w = scene.photo.GetWidth(), h = scene.photo.GetHeight();
    factor = 1.0;
    // With no photo or no room, the result is an empty scene with factor 1.
    if (w == 0 || h == 0 || maxWidth == 0 || maxHeight == 0)
        return {};
    // The factor is never above 1. For example, 4000x3000 into 800x800 gives min(1, 0.2,
    // 0.267)=0.2, so the preview is 800x600.
    factor = std::min({1.0, static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h});
    const uint32_t width = std::max<uint32_t>(1, static_cast<uint32_t>(w * factor));
    const uint32_t height = std::max<uint32_t>(1, static_cast<uint32_t>(h * factor));
    // The factor is recomputed from the truncated width so that it matches the preview actually
    // made.
    factor = static_cast<double>(width) / w;
    DepthScene small;
    small.depthBits = scene.depthBits;
    small.depthWidth = scene.depthWidth;
    small.depthHeight = scene.depthHeight;
    // At the full size the photo is taken as it is, without averaging.
    small.photo = width == w && height == h ? scene.photo : AverageDown(scene.photo, width, height);
    small.field = ScaleDepth(scene.field, width, height);
    return small;
}

CImage OuterViewsAnaglyph(const DepthScene& scene, const DepthViewPlan& plan) {
    CImage left, right;
    // Index 0 and index views-1 are the outermost pair of the plan.
    MakeDepthView(scene, plan, 0, left);
    MakeDepthView(scene, plan, plan.views - 1, right);
    right.CopyRedChannel(left);
    return right;
}

}  // namespace pelorin::depth
