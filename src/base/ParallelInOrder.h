#pragma once
// Items made on every core and taken in order on the calling thread: the
// shape of a file written in compressed pieces. Workers take the next item
// as soon as they are free, so no core waits for a slower neighbour, and the
// calling thread takes (writes) each item while the workers go on with the
// next ones, instead of all stopping for the writes after every batch.
//
// At most `window` items are made and not yet taken, so the results need
// `window` slots: item i uses slot i % window.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "ParallelRows.h"
#include "WorkerPool.h"

namespace pelorin {

// The workers ParallelInOrder asks the pool for for count items of workPerItem each
// (ParallelRows' limits); 0 means it works alone on the calling thread.
inline unsigned InOrderWorkers(size_t count, size_t workPerItem) {
    const unsigned chunks =
        ParallelChunkCount(static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX)), workPerItem);
    return chunks <= 1 ? 0 : chunks;
}

// Items in flight for that many workers: one being made by each, one being
// taken, and a few done ahead so that no worker waits for the taking.
inline size_t InOrderWindow(unsigned workers) {
    return 2 * size_t{std::max(workers, 1u)} + 2;
}

// Calls make(i, worker, slot) for every item i in [0, count) on `workers`
// threads (worker in [0, max(workers, 1))), and take(i, slot) on the calling
// thread for i = 0, 1, ... as each is made. A take that returns false stops
// the work (items begun are finished, none is started) and the result is
// false. make must not throw.
template <class Make, class Take>
bool ParallelInOrder(size_t count, unsigned workers, size_t window, Make&& make, Take&& take) {
    window = std::max<size_t>(window, 1);
    if (workers == 0) {
        for (size_t i = 0; i < count; ++i) {
            make(i, 0u, i % window);
            if (!take(i, i % window))
                return false;
        }
        return true;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> made(window, 0);
    size_t next = 0, taken = 0;
    bool stop = false;
    auto work = [&](unsigned worker) {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return stop || next >= count || next < taken + window; });
            if (stop || next >= count)
                return;
            const size_t i = next++;
            hold.unlock();
            make(i, worker, i % window);
            hold.lock();
            made[i % window] = 1;
            changed.notify_all();
        }
    };
    auto run = [&](unsigned w) { work(w); };
    WorkerTasks tasks(run);
    const unsigned started = tasks.Start(workers);  // fewer: at least the loop below
    bool ok = true;
    if (started == 0) {
        for (size_t i = 0; i < count && ok; ++i) {
            make(i, 0u, i % window);
            ok = take(i, i % window);
        }
        return ok;
    }
    for (size_t i = 0; i < count && ok; ++i) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return made[i % window] != 0; });
        hold.unlock();
        ok = take(i, i % window);
        hold.lock();
        made[i % window] = 0;
        ++taken;
        if (!ok)
            stop = true;
        changed.notify_all();
    }
    tasks.Wait();
    return ok;
}

}  // namespace pelorin
