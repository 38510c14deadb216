/*
 * Holds the process-wide parallel limits in atomics and turns a job into a chunk count: the least
 * of the thread limit, the row count and the total work over the minimum chunk.
 */
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace pelorin {
namespace {
std::atomic<unsigned> g_maxThreads{0};
std::atomic<size_t> g_minWork{ParallelLimits{}.minWorkPerChunk};
}  // namespace

ParallelLimits GetParallelLimits() {
    return {g_maxThreads.load(), g_minWork.load()};
}

void SetParallelLimits(ParallelLimits limits) {
    g_maxThreads = limits.maxThreads;
    g_minWork = std::max<size_t>(limits.minWorkPerChunk, 1);
}

unsigned ParallelChunkCount(uint32_t rows, size_t workPerRow) {
    unsigned threads = g_maxThreads.load();
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    const size_t minWork = g_minWork.load();
    const uint64_t total = static_cast<uint64_t>(rows) * std::max<size_t>(workPerRow, 1);
    const uint64_t byWork = total / minWork;
    // 100 rows of 1000 units, 8 threads, minimum 262144: byWork is 0, raised to 1, so one chunk.
    // Zero rows give 0.
    const uint64_t chunks = std::min<uint64_t>({threads, rows, std::max<uint64_t>(byWork, 1)});
    return static_cast<unsigned>(chunks);
}

}  // namespace pelorin
