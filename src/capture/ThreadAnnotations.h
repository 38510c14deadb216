#pragma once
// Tells ThreadSanitizer about orderings that GStreamer guarantees but that it
// cannot see: GLib is not instrumented, so the start of a streaming thread
// (taken from a reused thread pool) and its join on a state change to NULL
// look unordered. No-ops in every other build.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELORIN_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PELORIN_TSAN 1
#endif

#ifdef PELORIN_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace pelorin {

// What happened on this thread before Publish(p) ...
inline void Publish([[maybe_unused]] void* p) {
#ifdef PELORIN_TSAN
    __tsan_release(p);
#endif
}
// ... is visible to a thread after Observe(p).
inline void Observe([[maybe_unused]] void* p) {
#ifdef PELORIN_TSAN
    __tsan_acquire(p);
#endif
}

}  // namespace pelorin
