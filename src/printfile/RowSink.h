#pragma once
// Where a picture goes as its rows are made: a file writer, a printer page,
// or memory. Rows are 8-bit RGB (red first), tightly packed, top row first.
//
// One protocol: the sink is handed the means to make the rows and takes them
// itself, in the pieces that suit it. The file writers make each strip or
// part in the worker that compresses it, while it is in that core's cache;
// sinks that work on bands of rows (a printer page, memory) get them from
// TakeInBands (RowBands.h), which makes each band over the cores.
#include <cstdint>
#include <functional>
#include <vector>

namespace pelorin {

// Makes rows [y0, y0 + count) of the picture into rgb; may be called from
// several threads at once, for distinct rows, and more than once for a row.
using RowProducer = std::function<void(int y0, int count, uint8_t* rgb)>;

// The rows of a picture as a sink takes them.
struct RowSource {
    RowProducer produce;
    // 0: each sink takes the rows in the pieces that suit it. Above 0: the
    // rows are taken in bands of this many (the last one shorter): a sink
    // working band by band gets these bands, and the compressed stream of a
    // PNG or PDF ends a part at each band's end, so that a picture handed
    // over in bands always gives the same file.
    int bandRows = 0;
};

class RowSink {
  public:
    virtual ~RowSink() = default;
    // The picture's size in pixels and its resolution in pixels per inch, once
    // before the rows. False: the sink cannot take such a picture.
    virtual bool Begin(int width, int height, double dpi) = 0;
    // All the rows, once between Begin and Finish.
    virtual bool TakeRows(const RowSource& rows) = 0;
    // After the rows: the picture is complete (a file is put in place).
    virtual bool Finish() = 0;
};

// Begin, the rows, Finish: false as soon as one of them fails.
bool WritePicture(RowSink& sink, int width, int height, double dpi, const RowSource& rows);

// Keeps the whole picture; for tests and small previews. Takes the rows in
// bands (calls counts them).
class MemoryRowSink : public RowSink {
  public:
    bool Begin(int w, int h, double d) override;
    bool TakeRows(const RowSource& rows) override;
    bool Finish() override;

    int width = 0, height = 0, calls = 0;
    double dpi = 0.0;
    bool finished = false;
    std::vector<uint8_t> pixels;
};

}  // namespace pelorin
