#pragma once
// An event that lets exactly one wait through per Set and then clears itself.
// The capture uses it to hand "the capture thread is ready" and "a frame has
// arrived" from its worker to the waiting caller.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pelorin {

class AutoResetEvent {
  public:
    void Set() {
        {
            std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_changed.notify_one();
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_signalled = false;
    }
    // Waits without limit; consumes the signal.
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_signalled; });
        m_signalled = false;
    }
    // True when the signal came in time (and was consumed).
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [this] { return m_signalled; }))
            return false;
        m_signalled = false;
        return true;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace pelorin
