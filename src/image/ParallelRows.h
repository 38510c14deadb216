#pragma once
// Splits row-wise pixel work over the cores.
//
// Rows of a picture are independent in every kernel of the image layer, so the
// rows are cut into contiguous chunks, one per thread; the calling thread runs
// the last chunk itself. Small jobs stay on the calling thread: starting a
// thread costs tens of microseconds, more than a preview-sized pass takes.
//
// The callback must not throw (kernels report through their return values).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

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
    std::vector<std::thread> workers;
    workers.reserve(chunks - 1);
    for (unsigned c = 0; c + 1 < chunks; ++c) {
        const uint32_t begin = bound(c), end = bound(c + 1);
        try {
            workers.emplace_back([&fn, begin, end] { fn(begin, end); });
        } catch (const std::system_error&) {
            fn(begin, end);  // no thread available: do this chunk here
        }
    }
    fn(bound(chunks - 1), rows);
    for (auto& t : workers)
        t.join();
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
    std::vector<std::thread> workers;
    if (chunks > 1)
        workers.reserve(chunks - 1);
    for (unsigned c = 0; c + 1 < chunks; ++c) {
        try {
            workers.emplace_back([&worker, &take] { worker(take); });
        } catch (const std::system_error&) {
            break;  // fewer threads: the others take the rows
        }
    }
    worker(take);
    for (auto& t : workers)
        t.join();
}

}  // namespace pelorin
