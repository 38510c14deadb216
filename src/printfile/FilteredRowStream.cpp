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

constexpr size_t kPartBytes = size_t{256} << 10;  // about 256 KB of rows a part
constexpr uint8_t kPngUp = 2;                     // PNG filter type "Up"

}  // namespace

void FilterUp(const uint8_t* __restrict row, const uint8_t* __restrict above, size_t rowBytes,
              uint8_t* __restrict line) {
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
    return std::clamp<size_t>(kPartBytes / m_rowBytes, 1, 1 << 20);
}

template <class RowsOf>
bool FilteredRowStream::CompressParts(size_t parts, int count, const RowsOf& rowsOf) {
    const size_t partRows = PartRows();
    const size_t lineBytes = m_rowBytes + 1;
    const unsigned workers = InOrderWorkers(parts, partRows * m_rowBytes);
    const size_t window = InOrderWindow(workers);
    m_packed.resize(std::max(m_packed.size(), window));
    m_packedSize.assign(window, 0);
    m_adlers.assign(window, 1);
    // Each worker's rows (when made) and filtered lines.
    std::vector<std::vector<uint8_t>> scratch(std::max(workers, 1u)),
        filtered(std::max(workers, 1u));
    auto rowsIn = [&](size_t s) {
        return std::min(partRows, static_cast<size_t>(count) - s * partRows);
    };
    return ParallelInOrder(
        parts, workers, window,
        [&](size_t s, unsigned worker, size_t slot) {
            const size_t rows = rowsIn(s);
            const uint8_t* above = nullptr;
            const uint8_t* rgb = rowsOf(s, scratch[worker], above);
            std::vector<uint8_t>& lines = filtered[worker];
            lines.resize(rows * lineBytes);
            for (size_t r = 0; r < rows; ++r) {
                uint8_t* line = lines.data() + r * lineBytes;
                line[0] = kPngUp;
                const uint8_t* row = rgb + r * m_rowBytes;
                FilterUp(row, r == 0 ? above : row - m_rowBytes, m_rowBytes, line + 1);
            }
            m_adlers[slot] = libdeflate_adler32(1, lines.data(), lines.size());
            std::vector<uint8_t>& packed = m_packed[slot];
            if (packed.size() < FastDeflateBound(lines.size()))
                packed.resize(FastDeflateBound(lines.size()));
            m_packedSize[slot] = FastDeflate(lines.data(), lines.size(), false, packed.data());
        },
        [&](size_t s, size_t slot) {
            m_adler = static_cast<uint32_t>(adler32_combine(
                m_adler, m_adlers[slot], static_cast<z_off_t>(rowsIn(s) * lineBytes)));
            return m_piece(m_packed[slot].data(), m_packedSize[slot]);
        });
}

bool FilteredRowStream::WriteRows(const uint8_t* rgb, int count) {
    if (count < 0 || m_rowsIn + count > m_height)
        return false;
    if (count == 0)
        return true;
    const size_t partRows = PartRows();
    const size_t parts = (static_cast<size_t>(count) + partRows - 1) / partRows;
    const uint8_t* before = m_rowsIn > 0 ? m_lastRow.data() : nullptr;
    const bool ok =
        CompressParts(parts, count, [&](size_t s, std::vector<uint8_t>&, const uint8_t*& above) {
            const uint8_t* part = rgb + s * partRows * m_rowBytes;
            above = s == 0 ? before : part - m_rowBytes;
            return part;
        });
    if (!ok)
        return false;
    m_rowsIn += count;
    m_lastRow.assign(rgb + static_cast<size_t>(count - 1) * m_rowBytes,
                     rgb + static_cast<size_t>(count) * m_rowBytes);
    return true;
}

bool FilteredRowStream::WriteAllRows(const RowProducer& produce) {
    if (m_rowsIn != 0)
        return false;
    const size_t partRows = PartRows();
    const size_t parts = (static_cast<size_t>(m_height) + partRows - 1) / partRows;
    const bool ok = CompressParts(
        parts, m_height, [&](size_t s, std::vector<uint8_t>& scratch, const uint8_t*& above) {
            // The part's rows after the row above them, when there is one.
            const int y = static_cast<int>(s * partRows);
            const int n = std::min(static_cast<int>(partRows), m_height - y);
            const int from = y > 0 ? y - 1 : y;
            scratch.resize(static_cast<size_t>(n + y - from) * m_rowBytes);
            produce(from, n + y - from, scratch.data());
            above = y > 0 ? scratch.data() : nullptr;
            return static_cast<const uint8_t*>(scratch.data()) + (y - from) * m_rowBytes;
        });
    if (ok)
        m_rowsIn = m_height;
    return ok;
}

bool FilteredRowStream::Finish() {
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
