// The pool keeps its threads: parallel passes called over and over run on
// the same few workers, and work that waits for other work finishes.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "ParallelInOrder.h"
#include "ParallelRows.h"
#include "WorkerPool.h"

namespace pelorin {
namespace {

class WorkerPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = GetParallelLimits();
        SetParallelLimits({4, 1});
    }
    void TearDown() override { SetParallelLimits(m_saved); }

  private:
    ParallelLimits m_saved;
};

TEST_F(WorkerPoolTest, RepeatedPassesReuseTheSameThreads) {
    std::mutex lock;
    std::set<std::thread::id> seen;
    for (int pass = 0; pass < 300; ++pass) {
        ParallelRows(8, 1, [&](uint32_t, uint32_t) {
            std::lock_guard<std::mutex> hold(lock);
            seen.insert(std::this_thread::get_id());
        });
        ParallelTakes(8, 1, 1, [&](const auto& take) {
            uint32_t b, e;
            while (take(b, e)) {
            }
        });
        ParallelInOrder(
            6, 3, 4, [](size_t, unsigned, size_t) {}, [](size_t, size_t) { return true; });
    }
    // Four chunks a pass: the caller and three workers, the same ones each
    // time (a few more at most, when a worker was still going back to idle).
    EXPECT_LE(seen.size(), 8u);
    EXPECT_LE(WorkerPool::Shared().ThreadCount(), 16u);
}

TEST_F(WorkerPoolTest, PassesInsideWorkersFinish) {
    // Every outer chunk runs a parallel pass of its own on the pool, as a
    // decoding ahead does when it resamples: nothing waits for a worker
    // that is waiting itself.
    std::atomic<uint64_t> sum{0};
    ParallelRows(16, 1, [&](uint32_t begin, uint32_t end) {
        for (uint32_t r = begin; r < end; ++r)
            ParallelRows(64, 1, [&](uint32_t b, uint32_t e) {
                for (uint32_t i = b; i < e; ++i)
                    sum += i;
            });
    });
    EXPECT_EQ(sum.load(), 16u * (63u * 64u / 2));
}

TEST_F(WorkerPoolTest, TasksRunEachOnceAndAreWaitedFor) {
    std::atomic<int> ran[10] = {};
    auto fn = [&](unsigned i) { ++ran[i]; };
    {
        WorkerTasks tasks(fn);
        const unsigned started = tasks.Start(10);
        for (unsigned i = started; i < 10; ++i)
            fn(i);
    }  // the destructor waits
    for (auto& r : ran)
        EXPECT_EQ(r.load(), 1);
}

}  // namespace
}  // namespace pelorin
