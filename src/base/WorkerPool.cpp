#include "WorkerPool.h"

#include <thread>

namespace pelorin {

namespace {
// More than any computation asks for at once (a thread per core for a
// parallel pass, a few decodings ahead, nested passes inside them); beyond
// it, callers work on their own thread.
constexpr size_t kMaxThreads = 256;
}  // namespace

struct WorkerPool::Worker {
    std::thread thread;
    std::condition_variable wake;
    TaskFn fn = nullptr;
    void* context = nullptr;
    Worker* nextIdle = nullptr;
    Worker* nextAll = nullptr;
};

WorkerPool& WorkerPool::Shared() {
    // Never destroyed: a worker may still be finishing its last task while
    // the process's statics go, and the threads end with the process.
    static WorkerPool* pool = new WorkerPool();
    return *pool;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        for (Worker* w = m_all; w; w = w->nextAll)
            w->wake.notify_one();
    }
    for (Worker* w = m_all; w;) {
        Worker* next = w->nextAll;
        w->thread.join();
        delete w;
        w = next;
    }
}

bool WorkerPool::TryRun(TaskFn fn, void* context) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_stopping)
        return false;
    if (Worker* w = m_idle) {
        m_idle = w->nextIdle;
        w->nextIdle = nullptr;
        w->fn = fn;
        w->context = context;
        w->wake.notify_one();
        return true;
    }
    if (m_count >= kMaxThreads)
        return false;
    auto* w = new (std::nothrow) Worker;
    if (!w)
        return false;
    w->fn = fn;
    w->context = context;
    try {
        w->thread = std::thread(&WorkerPool::WorkerMain, this, w);
    } catch (const std::system_error&) {
        delete w;
        return false;
    }
    w->nextAll = m_all;
    m_all = w;
    ++m_count;
    return true;
}

size_t WorkerPool::ThreadCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
}

void WorkerPool::WorkerMain(Worker* self) {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        self->wake.wait(hold, [&] { return self->fn != nullptr || m_stopping; });
        if (!self->fn)
            return;
        const TaskFn fn = self->fn;
        void* context = self->context;
        hold.unlock();
        fn(context);
        hold.lock();
        self->fn = nullptr;
        self->context = nullptr;
        self->nextIdle = m_idle;
        m_idle = self;
    }
}

unsigned WorkerTasks::Start(unsigned count) {
    Wait();  // the slots of an earlier start are in use until then
    m_slots.assign(count, Slot{this, 0});
    WorkerPool& pool = WorkerPool::Shared();
    for (unsigned i = 0; i < count; ++i) {
        m_slots[i].index = i;
        m_running.Add();
        if (!pool.TryRun(&WorkerTasks::RunSlot, &m_slots[i])) {
            m_running.Done();
            return i;
        }
    }
    return count;
}

void WorkerTasks::RunSlot(void* slot) {
    auto* s = static_cast<Slot*>(slot);
    WorkerTasks* owner = s->owner;
    owner->m_call(owner->m_fn, s->index);
    owner->m_running.Done();  // the last touch: the owner may go once this returns
}

}  // namespace pelorin
