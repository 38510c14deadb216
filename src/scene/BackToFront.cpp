/*
 * Builds a drawing order: the indices of the keys sorted from the largest key to the smallest. The
 * list form uses each layer's position[1] as its key.
 */
#include "BackToFront.h"

#include <utility>

#include "LayerList.h"

namespace pelorin {

std::vector<int> BackToFrontOrder(std::span<const float> keys) {
    const size_t n = keys.size();
    std::vector<int> order(n);
    std::vector<float> key(keys.begin(), keys.end());
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    // Not a stable sort: the swaps are what the drawn order has always been.
    for (size_t a = 0; a < n; ++a)
        for (size_t j = a; j < n; ++j)
            if (key[j] > key[a]) {
                // Each pass a swaps in every later key that is larger. Keys 1, 3, 2 give order 1,
                // 2, 0. Equal keys are never swapped.
                std::swap(key[a], key[j]);
                std::swap(order[a], order[j]);
            }
    return order;
}

std::vector<int> BackToFrontOrder(const LayerList& layers) {
    std::vector<float> keys(static_cast<size_t>(layers.Count()));
    for (int i = 0; i < layers.Count(); ++i)
        keys[static_cast<size_t>(i)] = layers.GetLayer(i)->position[1];
    return BackToFrontOrder(keys);
}

}  // namespace pelorin
