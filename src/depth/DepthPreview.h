#pragma once
// A quick look at the views while their settings change: the scene shrunk to
// a preview's size and the red/cyan anaglyph of its two outer views.
#include <cstdint>

#include "DepthViews.h"

namespace pelorin::depth {

// The scene shrunk to fit maxWidth x maxHeight with its proportions (never
// enlarged): the photograph by averaging the pixels each preview pixel
// covers, the depth resampled. factor: the preview's width over the scene's,
// by which the parallax shrinks too.
DepthScene ShrinkDepthScene(const DepthScene& scene, uint32_t maxWidth, uint32_t maxHeight,
                            double& factor);

// Red from the first view, green and blue from the last (the left eye behind
// the red glass), made with the plan's settings.
CImage OuterViewsAnaglyph(const DepthScene& scene, const DepthViewPlan& plan);

}  // namespace pelorin::depth
