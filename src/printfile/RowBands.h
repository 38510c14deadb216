#pragma once
// The rows of a picture made band by band, for sinks that work on bands (a
// printer page, memory): each band's rows are made over the cores, then the
// band is handed on, and the next band is made into the same memory.
#include <cstddef>
#include <functional>

#include "RowSink.h"

namespace pelorin {

// A band: large enough that handing its rows to the workers is nothing
// beside their work, small enough to stay near the caches.
constexpr size_t kBandBytes = size_t{4} << 20;

// Rows of width pixels in a band of about kBandBytes (1 to 65536).
int BandRowsOf(int width);

// Receives one band: count rows from the band's first row on.
using BandTaker = std::function<bool(const uint8_t* rgb, int count)>;

// Makes the width x height picture's rows in bands of rows.bandRows rows (0:
// BandRowsOf(width)) and hands them to take in order. False when take
// refuses a band or no band fits in memory.
bool TakeInBands(int width, int height, const RowSource& rows, const BandTaker& take);

}  // namespace pelorin
