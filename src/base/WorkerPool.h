#pragma once
// The process's worker threads, started once and kept.
//
// Every parallel helper (ParallelRows, ParallelTakes, ParallelInOrder) and
// the decoding ahead of files hand their work to these threads instead of
// starting their own: a computation runs thousands of short parallel passes
// (one per band, per view, per strip), and a thread started for each costs
// its start-up and, worse, a fresh stack and heap whose pages all fault in
// anew.
//
// A task given to the pool starts at once on an idle worker, or on a new one
// when all are busy, so a task never waits in a queue behind another: work
// that waits for other work (a decoding that runs a parallel pass, a caller
// waiting for its chunks) cannot lock up. The threads stay for the next task
// when they are done; they end with the process.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace pelorin {

class WorkerPool {
  public:
    using TaskFn = void (*)(void* context);

    // The one pool of the process.
    static WorkerPool& Shared();

    // Runs fn(context) on a worker. False when no thread can be had (the
    // system refuses one, or the pool is at its bound): the caller then does
    // the work itself.
    bool TryRun(TaskFn fn, void* context);

    // The same for a callable that outlives the task (held by reference).
    template <class Fn>
    bool TryRun(Fn& fn) {
        return TryRun([](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
    }

    // Threads started so far (idle or busy).
    size_t ThreadCount() const;

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    struct Worker;
    void WorkerMain(Worker* self);

    mutable std::mutex m_lock;
    Worker* m_idle = nullptr;  // the idle workers, linked through Worker::nextIdle
    Worker* m_all = nullptr;   // every worker, linked through Worker::nextAll
    size_t m_count = 0;
    bool m_stopping = false;
};

// Counts the tasks of one job that are still running, so the caller can wait
// for them.
class TaskCount {
  public:
    void Add() {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_running;
    }
    void Done() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (--m_running == 0)
            m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_running == 0; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_running = 0;
};

// Tasks 0, 1, ... of one job on the pool's workers: fn(index) for each. The
// caller starts as many as it wants on workers, does the rest itself, and
// waits for the started ones before fn goes (the destructor waits too).
class WorkerTasks {
  public:
    template <class Fn>
    explicit WorkerTasks(Fn& fn)
        : m_call([](void* f, unsigned index) { (*static_cast<Fn*>(f))(index); }), m_fn(&fn) {}
    ~WorkerTasks() { Wait(); }
    WorkerTasks(const WorkerTasks&) = delete;
    WorkerTasks& operator=(const WorkerTasks&) = delete;

    // Starts tasks [0, count) on workers, in order, up to the first one no
    // worker can be had for; returns how many were started.
    unsigned Start(unsigned count);
    // Waits until every started task has returned.
    void Wait() { m_running.Wait(); }

  private:
    struct Slot {
        WorkerTasks* owner;
        unsigned index;
    };
    static void RunSlot(void* slot);

    void (*m_call)(void*, unsigned);
    void* m_fn;
    std::vector<Slot> m_slots;
    TaskCount m_running;
};

}  // namespace pelorin
