/*
 * Drives a sink through its three calls, and keeps a picture in memory by taking its rows band by
 * band.
 */
#include "RowSink.h"

#include "RowBands.h"

namespace pelorin {

bool WritePicture(RowSink& sink, int width, int height, double dpi, const RowSource& rows) {
    // Short-circuits: Finish is never called after a failed Begin or TakeRows.
    return sink.Begin(width, height, dpi) && sink.TakeRows(rows) && sink.Finish();
}

bool MemoryRowSink::Begin(int w, int h, double d) {
    width = w;
    height = h;
    dpi = d;
    calls = 0;
    finished = false;
    // Begin resets every field, so one sink can take several pictures in turn.
    pixels.clear();
    pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    return true;
}

bool MemoryRowSink::TakeRows(const RowSource& rows) {
    return TakeInBands(width, height, rows, [this](const uint8_t* rgb, int count) {
        pixels.insert(pixels.end(), rgb, rgb + static_cast<size_t>(width) * 3 * count);
        ++calls;
        return true;
    });
}

bool MemoryRowSink::Finish() {
    finished = true;
    return true;
}

}  // namespace pelorin
