/*
 * Turns 8-bit RGB rows into a zlib stream of Up-filtered lines, passed to the Piece callback in
 * stream order. Begin sends the header. TakeRows tiles each band with parts, and workers produce,
 * filter and FastDeflate each part into a reused slot with its own Adler-32. An in-order step
 * folds each checksum into m_adler and hands the part out. Finish closes the stream and needs a
 * successful TakeRows, which runs once.
 */
#include "FilteredRowStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "FastDeflate.h"
#include "ParallelInOrder.h"

namespace pelorin {

namespace {

// Sets the rows per part: a 1000-pixel row is 3000 bytes, so a part holds 262144 / 3000 = 87 rows.
constexpr size_t kPartBytes = size_t{256} << 10;  // about 256 KB of rows a part
constexpr uint8_t kPngUp = 2;                     // PNG filter type "Up"

}  // namespace

void FilterUp(const uint8_t* __restrict row, const uint8_t* __restrict above, size_t rowBytes,
              uint8_t* __restrict line) {
    if (!above) {
        std::memcpy(line, row, rowBytes);
        return;
    }
    // Subtraction wraps modulo 256, so a byte of 10 under 250 gives 16.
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
    return std::clamp<size_t>(kPartBytes / m_rowBytes, 1, 1 << 20);
}

FilteredRowStream::Part FilteredRowStream::PartAt(size_t s, int bandRows) const {
    const size_t partRows = PartRows();
    const size_t partsPerBand = (static_cast<size_t>(bandRows) + partRows - 1) / partRows;
    const size_t bandStart = s / partsPerBand * static_cast<size_t>(bandRows);
    // With height 200, bands of 100 and 87 rows a part, each band has two parts, so part 3 starts
    // at 100 + 87 = 187 and holds min(87, 200 - 187) = 13 rows.
    const size_t y = bandStart + s % partsPerBand * partRows;
    const size_t bandEnd =
        std::min(bandStart + static_cast<size_t>(bandRows), static_cast<size_t>(m_height));
    return {static_cast<int>(y), static_cast<int>(std::min(partRows, bandEnd - y))};
}

size_t FilteredRowStream::PartCount(int bandRows) const {
    const size_t partRows = PartRows();
    const size_t band = static_cast<size_t>(bandRows);
    const size_t partsPerBand = (band + partRows - 1) / partRows;
    const size_t wholeBands = static_cast<size_t>(m_height) / band;
    const size_t rest = static_cast<size_t>(m_height) % band;
    // A short last band gets its own rounded-up count; the example above gives 2 * 2 + 0 = 4
    // parts.
    return wholeBands * partsPerBand + (rest + partRows - 1) / partRows;
}

bool FilteredRowStream::TakeRows(const RowSource& rows) {
    // Once only: a second go would follow pieces already handed out.
    if (m_tried || !rows.produce || m_width < 1 || m_height < 1)
        return false;
    // Set before any work, so even a failed run forbids a retry.
    m_tried = true;
    const int bandRows = rows.bandRows > 0 ? std::min(rows.bandRows, m_height) : m_height;
    const size_t parts = PartCount(bandRows);
    const size_t lineBytes = m_rowBytes + 1;
    const unsigned workers = InOrderWorkers(parts, PartRows() * m_rowBytes);
    const size_t window = InOrderWindow(workers);
    m_packed.resize(std::max(m_packed.size(), window));
    m_packedSize.assign(window, 0);
    m_adlers.assign(window, 1);
    // Each worker's rows (the part's, after the row above it) and filtered lines.
    std::vector<std::vector<uint8_t>> made(std::max(workers, 1u)), filtered(std::max(workers, 1u));
    m_taken = ParallelInOrder(
        parts, workers, window,
        [&](size_t s, unsigned worker, size_t slot) {
            const Part part = PartAt(s, bandRows);
            // Below the first row a part also produces the row above it, because Up filters its
            // first line against that row.
            const int from = part.y > 0 ? part.y - 1 : part.y;
            std::vector<uint8_t>& rgb = made[worker];
            rgb.resize(static_cast<size_t>(part.y + part.rows - from) * m_rowBytes);
            rows.produce(from, part.y + part.rows - from, rgb.data());
            const uint8_t* above = part.y > 0 ? rgb.data() : nullptr;
            const uint8_t* first = rgb.data() + static_cast<size_t>(part.y - from) * m_rowBytes;
            std::vector<uint8_t>& lines = filtered[worker];
            lines.resize(static_cast<size_t>(part.rows) * lineBytes);
            for (size_t r = 0; r < static_cast<size_t>(part.rows); ++r) {
                uint8_t* line = lines.data() + r * lineBytes;
                line[0] = kPngUp;
                const uint8_t* row = first + r * m_rowBytes;
                // Inside the part each row is filtered against the row before it in the same
                // buffer.
                FilterUp(row, r == 0 ? above : row - m_rowBytes, m_rowBytes, line + 1);
            }
            m_adlers[slot] = libdeflate_adler32(1, lines.data(), lines.size());
            std::vector<uint8_t>& packed = m_packed[slot];
            if (packed.size() < FastDeflateBound(lines.size()))
                packed.resize(FastDeflateBound(lines.size()));
            // Without last, each part ends byte-aligned after an empty stored block, so the parts
            // join into one stream.
            m_packedSize[slot] = FastDeflate(lines.data(), lines.size(), false, packed.data());
        },
        [&](size_t s, size_t slot) {
            const size_t bytes = static_cast<size_t>(PartAt(s, bandRows).rows) * lineBytes;
            // The checksum grows by this part's filtered lines, filter bytes included; their
            // length comes from PartAt, since the slot keeps only the packed size.
            m_adler = static_cast<uint32_t>(
                adler32_combine(m_adler, m_adlers[slot], static_cast<z_off_t>(bytes)));
            return m_piece(m_packed[slot].data(), m_packedSize[slot]);
        });
    return m_taken;
}

bool FilteredRowStream::Finish() {
    // Nothing is sent unless every part was taken.
    if (!m_taken)
        return false;
    // A final empty block (fixed codes, end of block), then the checksum.
    const uint8_t tail[6] = {0x03,
                             0x00,
                             static_cast<uint8_t>(m_adler >> 24),
                             static_cast<uint8_t>(m_adler >> 16),
                             static_cast<uint8_t>(m_adler >> 8),
                             static_cast<uint8_t>(m_adler)};
    // 0x03 holds BFINAL 1, BTYPE 01 (fixed codes) and the start of the seven zero bits of end of
    // block, which 0x00 finishes; the big-endian Adler-32 follows.
    return m_piece(tail, sizeof tail);
}

}  // namespace pelorin
