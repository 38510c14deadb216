#pragma once
// The process-wide table of capture drivers every WebcamCapture shares: up to
// 10 sources that could be connected, filled once by the first Start that finds
// it empty. A driver index everywhere else is an index into this table.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "VideoSources.h"

namespace pelorin {

inline constexpr int kMaxCaptureDrivers = 10;

struct CaptureDriver {
    int32_t platformIndex = 0;  // position in ListVideoSources() when the table was filled
    VideoSourceInfo source;
};

namespace driver_table {

int16_t Count();
std::optional<CaptureDriver> Entry(int index);
std::vector<CaptureDriver> Entries();

// Runs fill(append) when the table is empty, with the table locked so that two
// windows starting at once list the drivers only once. append() ignores entries
// past the tenth.
void FillIfEmpty(
    const std::function<void(const std::function<void(const CaptureDriver&)>& append)>& fill);

// How many times FillIfEmpty has listed the drivers in this process.
int ListingCount();

// Tests start from an empty table.
void ResetForTesting();

}  // namespace driver_table
}  // namespace pelorin
