/*
 * Tests two parallel helpers on items of uneven cost, so that workers finish out of order.
 * ParallelInOrder must make each item exactly once, pass items to the take callback in index
 * order, and never reuse a slot before its item is taken; a take returning false must stop the
 * work and make the call return false. ParallelTakes must hand out every row once, in runs no
 * longer than the step, using no more workers than the thread limit set.
 */
#include "ParallelInOrder.h"
#include "ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pelorin {
namespace {

// Items of uneven cost, so that workers finish out of order.
void Busy(size_t i) {
    // Only multiples of 3 sleep, for 200 µs times i mod 7: i = 3 sleeps 600 µs, while i = 0 and i
    // = 21 do not sleep.
    if (i % 3 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
}

TEST(ParallelInOrderTest, TakesEachItemOnceInOrderFromItsOwnSlot) {
    for (unsigned workers : {0u, 1u, 2u, 4u}) {
        for (size_t window : {1u, 3u, 8u}) {
            const size_t count = 40;
            // SIZE_MAX marks a slot never filled; the make callback writes its index there and the
            // take callback checks the slot still holds it.
            std::vector<size_t> slots(window, SIZE_MAX);
            std::vector<std::atomic<int>> made(count);
            std::vector<size_t> taken;
            const bool ok = ParallelInOrder(
                count, workers, window,
                [&](size_t i, unsigned worker, size_t slot) {
                    // With zero workers the worker index must still be 0, hence the max with 1.
                    EXPECT_LT(worker, std::max(workers, 1u));
                    Busy(i);
                    ++made[i];
                    slots[slot] = i;
                },
                [&](size_t i, size_t slot) {
                    EXPECT_EQ(slots[slot], i) << "slot reused before its item was taken";
                    taken.push_back(i);
                    return true;
                });
            EXPECT_TRUE(ok);
            ASSERT_EQ(taken.size(), count) << workers << " workers, window " << window;
            for (size_t i = 0; i < count; ++i) {
                EXPECT_EQ(taken[i], i);
                EXPECT_EQ(made[i], 1);
            }
        }
    }
}

TEST(ParallelInOrderTest, AFailedTakeStopsTheWork) {
    for (unsigned workers : {0u, 2u}) {
        const size_t count = 100, window = 4, failAt = 10;
        std::atomic<size_t> highest{0};
        size_t takes = 0;
        const bool ok = ParallelInOrder(
            count, workers, window,
            [&](size_t i, unsigned, size_t) {
                Busy(i);
                size_t seen = highest.load();
                // On failure compare_exchange_weak reloads seen, so highest is raised to i only
                // while i is still larger.
                while (i > seen && !highest.compare_exchange_weak(seen, i)) {
                }
            },
            [&](size_t i, size_t) {
                ++takes;
                return i != failAt;
            });
        EXPECT_FALSE(ok);
        // Takes run in index order, so items 0 to 10 are taken: 11 takes.
        EXPECT_EQ(takes, failAt + 1);
        // Nothing beyond the window after the failed item was begun.
        EXPECT_LT(highest.load(), failAt + window + 1);
    }
}

TEST(ParallelTakesTest, HandsOutEveryRowOnceInRuns) {
    // The limits are global, so they are saved here and restored at the end for the tests that
    // follow.
    const ParallelLimits saved = GetParallelLimits();
    for (unsigned threads : {1u, 2u, 4u}) {
        SetParallelLimits({threads, 1});
        for (uint32_t rows : {0u, 1u, 7u, 100u}) {
            for (uint32_t step : {0u, 1u, 3u, 16u, 1000u}) {
                std::vector<std::atomic<int>> given(rows);
                std::atomic<unsigned> workers{0};
                ParallelTakes(rows, 1, step, [&](const auto& take) {
                    ++workers;
                    uint32_t begin = 0, end = 0;
                    while (take(begin, end)) {
                        EXPECT_LT(begin, end);
                        // With step 0, runs are still expected to hold at most one row.
                        EXPECT_LE(end - begin, std::max(step, 1u));
                        for (uint32_t r = begin; r < end; ++r) {
                            Busy(r);
                            ++given[r];
                        }
                    }
                });
                for (uint32_t r = 0; r < rows; ++r)
                    EXPECT_EQ(given[r], 1) << rows << " rows in runs of " << step;
                EXPECT_LE(workers.load(), threads);
            }
        }
    }
    SetParallelLimits(saved);
}

}  // namespace
}  // namespace pelorin
