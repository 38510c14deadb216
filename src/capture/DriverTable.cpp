/*
 * Keeps the shared driver list and a listing counter behind one mutex. Every accessor takes the
 * lock and returns copies, so callers never hold references into the vector.
 */
#include "DriverTable.h"

#include <mutex>

namespace pelorin::driver_table {

namespace {
std::mutex g_mutex;
std::vector<CaptureDriver> g_entries;
int g_listings = 0;
}  // namespace

int16_t Count() {
    std::lock_guard lock(g_mutex);
    return static_cast<int16_t>(g_entries.size());
}

std::optional<CaptureDriver> Entry(int index) {
    std::lock_guard lock(g_mutex);
    if (index < 0 || index >= static_cast<int>(g_entries.size()))
        return std::nullopt;
    return g_entries[static_cast<size_t>(index)];
}

std::vector<CaptureDriver> Entries() {
    std::lock_guard lock(g_mutex);
    return g_entries;
}

void FillIfEmpty(
    const std::function<void(const std::function<void(const CaptureDriver&)>& append)>& fill) {
    std::lock_guard lock(g_mutex);
    if (!g_entries.empty())
        return;
    // Counted before fill runs: if fill appends nothing, the table stays empty and the next call
    // lists again.
    ++g_listings;
    // append runs while g_mutex is already held, so it touches g_entries directly. fill must not
    // call another table function, because the mutex is not recursive.
    fill([](const CaptureDriver& d) {
        if (g_entries.size() < kMaxCaptureDrivers)
            g_entries.push_back(d);
    });
}

int ListingCount() {
    std::lock_guard lock(g_mutex);
    return g_listings;
}

void ResetForTesting() {
    std::lock_guard lock(g_mutex);
    g_entries.clear();
    g_listings = 0;
}

}  // namespace pelorin::driver_table
