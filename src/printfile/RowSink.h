#pragma once
// Where a picture computed in bands of rows goes as it is made: a file writer,
// a printer page, or memory. Rows are 8-bit RGB (red first), tightly packed,
// handed over top to bottom.
#include <cstdint>
#include <functional>
#include <vector>

namespace pelorin {

// Makes rows [y0, y0 + count) of the picture into rgb; may be called from
// several threads at once, for distinct rows.
using RowProducer = std::function<void(int y0, int count, uint8_t* rgb)>;

class RowSink {
  public:
    virtual ~RowSink() = default;
    // The picture's size in pixels and its resolution in pixels per inch, once
    // before any row. False: the sink cannot take such a picture.
    virtual bool Begin(int width, int height, double dpi) = 0;
    // Bands of a multiple of this many rows (the last band excepted) are
    // taken without copying; any band height is accepted.
    virtual int BandRowsMultiple(int /*width*/, int /*height*/) const { return 1; }
    // count rows of width * 3 bytes each, following the rows written so far.
    virtual bool WriteRows(const uint8_t* rgb, int count) = 0;
    // A sink that compresses its rows piece by piece over the cores can make
    // them itself where it works on them, each piece while it is in the
    // cache, with no band between: all rows then go through one WriteAllRows
    // (between Begin and Finish) instead of WriteRows.
    virtual bool MakesRows() const { return false; }
    virtual bool WriteAllRows(const RowProducer& /*produce*/) { return false; }
    // After the last row: the picture is complete (a file is put in place).
    virtual bool Finish() = 0;
};

// Keeps the whole picture; for tests and small previews.
class MemoryRowSink : public RowSink {
  public:
    bool Begin(int w, int h, double d) override {
        width = w;
        height = h;
        dpi = d;
        pixels.clear();
        pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        return true;
    }
    bool WriteRows(const uint8_t* rgb, int count) override {
        pixels.insert(pixels.end(), rgb, rgb + static_cast<size_t>(width) * 3 * count);
        ++calls;
        return true;
    }
    bool Finish() override {
        finished = true;
        return true;
    }

    int width = 0, height = 0, calls = 0;
    double dpi = 0.0;
    bool finished = false;
    std::vector<uint8_t> pixels;
};

}  // namespace pelorin
