#pragma once
// Splits row-wise pixel work over the cores.
//
// Rows of a picture are independent in every kernel of the image layer, so the
// rows are cut into contiguous chunks, one per core; the pool's workers
// (WorkerPool) run all but the last, which the calling thread runs itself.
// Small jobs stay on the calling thread: waking a worker and waiting for it
// costs more than a tiny pass takes.
//
// The callback must not throw (kernels report through their return values).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "WorkerPool.h"

namespace pelorin {

struct ParallelLimits {
    unsigned maxThreads = 0;           // 0: one per hardware thread
    size_t minWorkPerChunk = 1 << 18;  // in the caller's work units (bytes, pixels)
};

// Process-wide limits. Tests lower minWorkPerChunk to make small pictures use
// several chunks, so chunk boundaries are exercised.
ParallelLimits GetParallelLimits();
void SetParallelLimits(ParallelLimits limits);

// Number of chunks ParallelRows would use for this job.
unsigned ParallelChunkCount(uint32_t rows, size_t workPerRow);

// Calls fn(beginRow, endRow) over [0, rows) in contiguous chunks, in parallel
// when the job is large enough. workPerRow sizes the job against the minimum
// chunk (a row's bytes written is a good measure).
template <class Fn>
void ParallelRows(uint32_t rows, size_t workPerRow, Fn&& fn) {
    const unsigned chunks = ParallelChunkCount(rows, workPerRow);
    if (chunks <= 1) {
        if (rows > 0)
            fn(uint32_t{0}, rows);
        return;
    }
    auto bound = [&](unsigned c) {
        return static_cast<uint32_t>(static_cast<uint64_t>(rows) * c / chunks);
    };
    auto chunk = [&](unsigned c) { fn(bound(c), bound(c + 1)); };
    WorkerTasks tasks(chunk);
    // Chunks no worker could be had for are done here, before the last.
    for (unsigned c = tasks.Start(chunks - 1); c + 1 < chunks; ++c)
        chunk(c);
    chunk(chunks - 1);
    tasks.Wait();
}

// The same rows handed out a few at a time instead of in one chunk per
// thread: worker(take) runs on each thread ParallelRows would use (the
// calling thread among them), and take(begin, end) gives it the next `step`
// rows of [0, rows) until none is left, so a thread whose rows cost less
// takes more of them and no core waits for the slowest chunk. For work whose
// cost varies across the picture (turned views, black margins).
template <class Worker>
void ParallelTakes(uint32_t rows, size_t workPerRow, uint32_t step, Worker&& worker) {
    const unsigned chunks = ParallelChunkCount(rows, workPerRow);
    step = std::max<uint32_t>(step, 1);
    std::atomic<uint64_t> next{0};
    auto take = [&](uint32_t& begin, uint32_t& end) {
        const uint64_t at = next.fetch_add(step, std::memory_order_relaxed);
        if (at >= rows)
            return false;
        begin = static_cast<uint32_t>(at);
        end = static_cast<uint32_t>(std::min<uint64_t>(rows, at + step));
        return true;
    };
    auto run = [&](unsigned) { worker(take); };
    WorkerTasks tasks(run);
    if (chunks > 1)
        tasks.Start(chunks - 1);  // fewer workers: the others take the rows
    worker(take);
    tasks.Wait();
}

}  // namespace pelorin
