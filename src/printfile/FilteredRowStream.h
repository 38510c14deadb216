#pragma once
// 8-bit RGB rows as one zlib stream of PNG-filtered lines: each row behind
// its filter byte, "Up" (each byte less the byte above it; the first row
// less nothing). The image data of PNG files and of PDF images with PNG
// predictors. Up suits interleaved prints: neighbouring columns come from
// different views, the row above from the same one, and such a picture
// packs to about half its size with Up than with the left neighbour.
//
// The rows are filtered and compressed in parts of about 256 KB on every
// core (FastDeflate) and handed out in order as pieces of the stream: the
// zlib header, then the parts, then the final block and the Adler-32. A writer lays the pieces one
// after the other in its file (PDF) or wraps each in a chunk (PNG).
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
    // The next count rows (width * 3 bytes each, red first).
    bool WriteRows(const uint8_t* rgb, int count);
    // All the rows, made by produce where each part is compressed (before
    // any WriteRows).
    bool WriteAllRows(const RowProducer& produce);
    // After the last row: the final block and the checksum.
    bool Finish();

  private:
    size_t PartRows() const;
    // Filters and compresses parts [0, parts) of the next count rows over
    // the cores, handing each out in order as soon as it is ready. rowsOf(s, scratch, above)
    // gives part s's rows and sets above to the row before its first (null:
    // the picture's first row), made into scratch when not at hand.
    template <class RowsOf>
    bool CompressParts(size_t parts, int count, const RowsOf& rowsOf);

    int m_width, m_height;
    size_t m_rowBytes;
    Piece m_piece;
    int m_rowsIn = 0;
    uint32_t m_adler = 1;
    std::vector<uint8_t> m_lastRow;              // of the rows written so far
    std::vector<std::vector<uint8_t>> m_packed;  // the parts in flight, reused
    std::vector<size_t> m_packedSize;
    std::vector<uint32_t> m_adlers;
};

// The Up filter of one row: each byte less the one above (above null: the
// row as it is), into line (rowBytes bytes).
void FilterUp(const uint8_t* row, const uint8_t* above, size_t rowBytes, uint8_t* line);

}  // namespace pelorin
