/*
 * Makes a picture's rows in one band reused throughout: each band is filled over the cores by
 * ParallelRows, then handed to the taker before the next is made.
 */
#include "RowBands.h"

#include <algorithm>

#include "LargeBlock.h"
#include "ParallelRows.h"

namespace pelorin {

int BandRowsOf(int width) {
    const size_t rowBytes = static_cast<size_t>(std::max(width, 1)) * 3;
    // A 10000-pixel row is 30000 bytes, giving 139 rows for 4 MiB; a row over 4 MiB still gets 1.
    return static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes, 1, 1 << 16));
}

bool TakeInBands(int width, int height, const RowSource& rows, const BandTaker& take) {
    if (width < 1 || height < 1 || !rows.produce)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const int bandRows = std::min(rows.bandRows > 0 ? rows.bandRows : BandRowsOf(width), height);
    // Not cleared: the producer writes every byte of the rows it is given.
    const PixelBlock band = AllocatePixelBlock(static_cast<size_t>(bandRows) * rowBytes);
    if (!band)
        return false;
    // A 10000-pixel-wide picture of 300 rows gives bands of 139, 139 and 22; a refused band stops
    // the loop.
    for (int y = 0; y < height; y += bandRows) {
        const int count = std::min(bandRows, height - y);
        ParallelRows(static_cast<uint32_t>(count), rowBytes, [&](uint32_t begin, uint32_t end) {
            rows.produce(y + static_cast<int>(begin), static_cast<int>(end - begin),
                         band.get() + begin * rowBytes);
        });
        if (!take(band.get(), count))
            return false;
    }
    return true;
}

}  // namespace pelorin
