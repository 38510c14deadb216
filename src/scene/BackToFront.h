#pragma once
// The order in which the scene's layers are drawn: the farthest in the plan
// (largest position y) first.
#include <span>
#include <vector>

namespace pelorin {

class LayerList;

// For a = 0.., for j = a..: entries a and j (index and key together) swap when
// key[j] > key[a]. Equal keys are never swapped, so equal distances do not
// keep their index order once a farther layer has been swapped past them:
// keys 5, 5, 7 give 2, 1, 0; keys 5, 7, 5 give 1, 0, 2.
std::vector<int> BackToFrontOrder(std::span<const float> keys);

// The same with every layer's position y as its key.
std::vector<int> BackToFrontOrder(const LayerList& layers);

}  // namespace pelorin
