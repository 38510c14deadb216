// The drawing order: farthest first, with the swaps it has always made.
#include <gtest/gtest.h>

#include <vector>

#include "BackToFront.h"
#include "LayerList.h"

namespace pelorin {
namespace {

// Each case gives the keys and the expected drawing order by index, largest key first. Equal keys
// keep the tie order the swaps produce: {5, 5, 7} gives 2, 1, 0, so the second 5 comes before the
// first, while {5, 7, 5} gives 1, 0, 2, so the first 5 comes before the last. An empty list gives
// an empty order.
TEST(BackToFront, EqualKeysFollowTheSwaps) {
    struct Case {
        std::vector<float> keys;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{5, 5, 7}, {2, 1, 0}},       {{5, 7, 5}, {1, 0, 2}},       {{}, {}}, {{3}, {0}},
        {{1, 2, 3, 4}, {3, 2, 1, 0}}, {{4, 3, 2, 1}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackToFrontOrder(c.keys), c.order);
}

// 250 rising keys put index 249 first and index 0 last, so the order holds well past a handful of
// layers.
TEST(BackToFront, GrowsWithTheScene) {
    std::vector<float> keys(250);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<float>(i);
    const std::vector<int> order = BackToFrontOrder(keys);
    ASSERT_EQ(order.size(), 250u);
    EXPECT_EQ(order.front(), 249);
    EXPECT_EQ(order.back(), 0);
}

}  // namespace
}  // namespace pelorin
