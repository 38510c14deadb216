/*
 * Writes RGB rows as a zlib stream of PNG "Up"-filtered lines, handing each finished piece of
 * bytes to m_piece in stream order. Begin emits the zlib header, then WriteRows (rows the caller
 * holds) or WriteAllRows (rows a producer fills) cut the rows into parts of about 256 KB. Up to 16
 * parts at a time are filtered and deflated separately on worker threads, and their checksums are
 * joined into m_adler. Finish must come last, once every row of the height has been written; it
 * closes the stream and appends the checksum.
 */
#include "FilteredRowStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "FastDeflate.h"
#include "ParallelRows.h"

namespace pelorin {

namespace {

constexpr size_t kPartBytes = size_t{256} << 10;  // about 256 KB of rows a part
constexpr size_t kPartsPerBatch = 16;
constexpr uint8_t kPngUp = 2;  // PNG filter type "Up"

}  // namespace

void FilterUp(const uint8_t* __restrict row, const uint8_t* __restrict above, size_t rowBytes,
              uint8_t* __restrict line) {
    // The first row of the picture has nothing above it, so its filtered bytes are the row itself.
    if (!above) {
        std::memcpy(line, row, rowBytes);
        return;
    }
    for (size_t i = 0; i < rowBytes; ++i)
        line[i] = static_cast<uint8_t>(row[i] - above[i]);
}

FilteredRowStream::FilteredRowStream(int width, int height, Piece piece)
    : m_width(width),
      m_height(height),
      m_rowBytes(static_cast<size_t>(std::max(width, 0)) * 3),
      m_piece(std::move(piece)) {}

bool FilteredRowStream::Begin() {
    return m_width > 0 && m_height > 0 && m_piece(kZlibHeader, sizeof kZlibHeader);
}

size_t FilteredRowStream::PartRows() const {
    // Example: a width of 1000 gives 3000-byte rows and 262144 / 3000 = 87 rows a part. A row
    // longer than 256 KB still makes a part of 1 row.
    return std::clamp<size_t>(kPartBytes / m_rowBytes, 1, 1 << 20);
}

template <class RowsOf>
bool FilteredRowStream::CompressParts(size_t parts, int count, const RowsOf& rowsOf) {
    const size_t partRows = PartRows();
    const size_t lineBytes = m_rowBytes + 1;
    // Packed buffers are kept between batches and never shrink, so later batches reuse their
    // memory.
    m_packed.resize(std::max(m_packed.size(), parts));
    m_packedSize.assign(parts, 0);
    m_adlers.assign(parts, 1);
    ParallelRows(
        static_cast<uint32_t>(parts), partRows * m_rowBytes, [&](uint32_t begin, uint32_t end) {
            std::vector<uint8_t> scratch, filtered;
            for (uint32_t s = begin; s < end; ++s) {
                // The last part takes what is left. With count 200 and 87-row parts, part 2 gets
                // 200 - 174 = 26 rows.
                const size_t rows = std::min(partRows, static_cast<size_t>(count) - s * partRows);
                const uint8_t* above = nullptr;
                const uint8_t* rgb = rowsOf(s, scratch, above);
                filtered.resize(rows * lineBytes);
                for (size_t r = 0; r < rows; ++r) {
                    uint8_t* line = filtered.data() + r * lineBytes;
                    line[0] = kPngUp;
                    const uint8_t* row = rgb + r * m_rowBytes;
                    // A part's first row is filtered against the row before the part, which rowsOf
                    // supplies. The parts compress independently yet give the same bytes as one
                    // pass over all the rows.
                    FilterUp(row, r == 0 ? above : row - m_rowBytes, m_rowBytes, line + 1);
                }
                m_adlers[s] = libdeflate_adler32(1, filtered.data(), filtered.size());
                std::vector<uint8_t>& packed = m_packed[s];
                if (packed.size() < FastDeflateBound(filtered.size()))
                    packed.resize(FastDeflateBound(filtered.size()));
                m_packedSize[s] =
                    FastDeflate(filtered.data(), filtered.size(), false, packed.data());
            }
        });
    // This runs on one thread, in part order, because both the checksum combination and the stream
    // need the parts in sequence.
    for (size_t s = 0; s < parts; ++s) {
        const size_t rows = std::min(partRows, static_cast<size_t>(count) - s * partRows);
        m_adler = static_cast<uint32_t>(
            adler32_combine(m_adler, m_adlers[s], static_cast<z_off_t>(rows * lineBytes)));
        if (!m_piece(m_packed[s].data(), m_packedSize[s]))
            return false;
    }
    return true;
}

bool FilteredRowStream::WriteRows(const uint8_t* rgb, int count) {
    if (count < 0 || m_rowsIn + count > m_height)
        return false;
    if (count == 0)
        return true;
    const size_t partRows = PartRows();
    const size_t parts = (static_cast<size_t>(count) + partRows - 1) / partRows;
    // The first row of this call is filtered against the last row of the previous call. That row
    // is kept in m_lastRow because the caller's buffer need not outlive the call.
    const uint8_t* before = m_rowsIn > 0 ? m_lastRow.data() : nullptr;
    for (size_t first = 0; first < parts; first += kPartsPerBatch) {
        const size_t batch = std::min(kPartsPerBatch, parts - first);
        const uint8_t* rows = rgb + first * partRows * m_rowBytes;
        const int batchRows = static_cast<int>(
            std::min(batch * partRows, static_cast<size_t>(count) - first * partRows));
        const bool ok = CompressParts(batch, batchRows,
                                      [&](size_t s, std::vector<uint8_t>&, const uint8_t*& above) {
                                          const uint8_t* part = rows + s * partRows * m_rowBytes;
                                          above = first + s == 0 ? before : part - m_rowBytes;
                                          return part;
                                      });
        if (!ok)
            return false;
    }
    m_rowsIn += count;
    // The copy is taken after the batches, so the next WriteRows call has a row to filter its
    // first row against.
    m_lastRow.assign(rgb + static_cast<size_t>(count - 1) * m_rowBytes,
                     rgb + static_cast<size_t>(count) * m_rowBytes);
    return true;
}

bool FilteredRowStream::WriteAllRows(const RowProducer& produce) {
    // Only a stream with no rows written yet can take all its rows from a producer.
    if (m_rowsIn != 0)
        return false;
    const size_t partRows = PartRows();
    const size_t parts = (static_cast<size_t>(m_height) + partRows - 1) / partRows;
    for (size_t first = 0; first < parts; first += kPartsPerBatch) {
        const size_t batch = std::min(kPartsPerBatch, parts - first);
        const int y0 = static_cast<int>(first * partRows);
        // The last batch is cut at the picture's height.
        const int rows = std::min(static_cast<int>(batch * partRows), m_height - y0);
        const bool ok = CompressParts(
            batch, rows, [&](size_t s, std::vector<uint8_t>& scratch, const uint8_t*& above) {
                // The part's rows after the row above them, when there is one.
                const int y = y0 + static_cast<int>(s * partRows);
                const int n = std::min(static_cast<int>(partRows), y0 + rows - y);
                // One extra row is asked for before the part, as its filter reference. For y = 87
                // with 87-row parts, the producer fills rows 86 to 173 and the part starts one row
                // into scratch.
                const int from = y > 0 ? y - 1 : y;
                scratch.resize(static_cast<size_t>(n + y - from) * m_rowBytes);
                produce(from, n + y - from, scratch.data());
                above = y > 0 ? scratch.data() : nullptr;
                return static_cast<const uint8_t*>(scratch.data()) + (y - from) * m_rowBytes;
            });
        if (!ok)
            return false;
        m_rowsIn += rows;
    }
    return true;
}

bool FilteredRowStream::Finish() {
    // Closing early would give a checksum and length that do not match the declared height.
    if (m_rowsIn != m_height)
        return false;
    // A final empty block (fixed codes, end of block), then the checksum.
    const uint8_t tail[6] = {0x03,
                             0x00,
                             static_cast<uint8_t>(m_adler >> 24),
                             static_cast<uint8_t>(m_adler >> 16),
                             static_cast<uint8_t>(m_adler >> 8),
                             static_cast<uint8_t>(m_adler)};
    return m_piece(tail, sizeof tail);
}

}  // namespace pelorin
