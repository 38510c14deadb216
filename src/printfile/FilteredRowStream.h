#pragma once
// 8-bit RGB rows as one zlib stream of PNG-filtered lines: each row behind
// its filter byte, "Up" (each byte less the byte above it; the first row
// less nothing). The image data of PNG files and of PDF images with PNG
// predictors. Up suits interleaved prints: neighbouring columns come from
// different views, the row above from the same one, and such a picture
// packs to about half its size with Up than with the left neighbour.
//
// The rows are made, filtered and compressed in parts of about 256 KB on
// every core (FastDeflate) and handed out in order as pieces of the stream:
// the zlib header, then the parts, then the final block and the Adler-32. A
// writer lays the pieces one after the other in its file (PDF) or wraps each
// in a chunk (PNG). Each part is compressed on its own, so where the parts
// end decides the bytes of the stream.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "RowSink.h"

namespace pelorin {

class FilteredRowStream {
  public:
    using Piece = std::function<bool(const uint8_t* bytes, size_t size)>;
    // width x height pixels; piece receives the stream's pieces in order.
    FilteredRowStream(int width, int height, Piece piece);

    // The zlib header.
    bool Begin();
    // All the rows, each part's made by rows.produce in the worker that
    // compresses it, with the row above it (its filter reads that row).
    // Parts end at each band's end when rows.bandRows is set.
    bool TakeRows(const RowSource& rows);
    // After the rows: the final block and the checksum.
    bool Finish();

  private:
    struct Part {
        int y, rows;
    };
    size_t PartRows() const;
    // Part s of the parts of at most PartRows() rows that tile bands of
    // bandRows rows.
    Part PartAt(size_t s, int bandRows) const;
    size_t PartCount(int bandRows) const;

    int m_width, m_height;
    size_t m_rowBytes;
    Piece m_piece;
    bool m_tried = false, m_taken = false;
    uint32_t m_adler = 1;
    std::vector<std::vector<uint8_t>> m_packed;  // the parts in flight, reused
    std::vector<size_t> m_packedSize;
    std::vector<uint32_t> m_adlers;
};

// The Up filter of one row: each byte less the one above (above null: the
// row as it is), into line (rowBytes bytes).
void FilterUp(const uint8_t* row, const uint8_t* above, size_t rowBytes, uint8_t* line);

}  // namespace pelorin
