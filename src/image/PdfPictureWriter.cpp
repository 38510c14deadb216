// A one-page PDF holding one picture, streamed row by row. The picture is an
// image XObject, 8-bit RGB, Flate-compressed behind the PNG "Sub" predictor
// (the same residuals as the TIFF's predictor); its rows are compressed in
// parts on every core with FastDeflate and the parts laid one after the other
// in one zlib stream, whose length is written after it as its own object.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "FastDeflate.h"
#include "HorizontalPredictor.h"
#include "ParallelRows.h"
#include "PrintFileWriter.h"

namespace pelorin {

namespace {

constexpr size_t kPartBytes = size_t{256} << 10;  // about 256 KB of rows a part
constexpr uint8_t kPngSub = 1;                    // PNG filter type "Sub"

// A number as PDF writes it: fixed notation, never the locale's comma.
std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// A PDF literal string of printable ASCII; other bytes become '?'.
std::string LiteralString(const std::string& text) {
    std::string s = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            s += '\\';
        s += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return s + ")";
}

class PdfPictureWriter : public RowSink {
  public:
    PdfPictureWriter(const std::string& path, const PdfPlacement& placement,
                     const std::string& title)
        : m_file(path), m_placement(placement), m_title(title) {}

    bool Begin(int width, int height, double dpi) override {
        if (m_begun || width < 1 || height < 1 || !(dpi > 0.0) || !m_file.Ok())
            return false;
        m_begun = true;
        m_width = width;
        m_height = height;
        m_rowBytes = static_cast<size_t>(width) * 3;
        const PdfPlacement& p = m_placement;
        const double w = p.width > 0.0 ? p.width : width * 72.0 / dpi;
        const double h = p.height > 0.0 ? p.height : height * 72.0 / dpi;
        // The unit square to the picture's rectangle, first row on top; PDF
        // measures from the page's bottom.
        const std::string content = "q " + Number(w) + " 0 0 " + Number(h) + " " + Number(p.left) +
                                    " " + Number(p.pageHeight - p.top - h) + " cm /Im0 Do Q\n";
        Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        StartObject(1);
        Put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        StartObject(2);
        Put("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
        StartObject(3);
        Put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(p.pageWidth) + " " +
            Number(p.pageHeight) +
            "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n");
        StartObject(4);
        Put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
            "endstream\nendobj\n");
        StartObject(5);
        const std::string columns = std::to_string(width);
        Put("<< /Type /XObject /Subtype /Image /Width " + columns + " /Height " +
            std::to_string(height) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false"
            " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3"
            " /BitsPerComponent 8 /Columns " +
            columns + " >> /Length 6 0 R >>\nstream\n");
        m_streamStart = m_offset;
        Put(std::string(reinterpret_cast<const char*>(kZlibHeader), 2));
        return m_file.Ok();
    }

    bool WriteRows(const uint8_t* rgb, int count) override {
        if (!m_begun || count < 0 || m_rowsIn + count > m_height)
            return false;
        m_rowsIn += count;
        const size_t partRows = PartRows();
        const size_t parts = (static_cast<size_t>(count) + partRows - 1) / partRows;
        return CompressParts(parts, count, [&](size_t s, std::vector<uint8_t>&) {
            return rgb + s * partRows * m_rowBytes;
        });
    }

    bool MakesRows() const override { return true; }

    // Each part's rows made by the worker that compresses it, while they are
    // in its cache: no band of the picture is held.
    bool WriteAllRows(const RowProducer& produce) override {
        if (!m_begun || m_rowsIn != 0)
            return false;
        const size_t partRows = PartRows();
        const size_t parts = (static_cast<size_t>(m_height) + partRows - 1) / partRows;
        constexpr size_t kPartsPerBatch = 16;
        for (size_t first = 0; first < parts; first += kPartsPerBatch) {
            const size_t count = std::min(kPartsPerBatch, parts - first);
            const int y0 = static_cast<int>(first * partRows);
            const int rows = std::min(static_cast<int>(count * partRows), m_height - y0);
            const bool written =
                CompressParts(count, rows, [&](size_t s, std::vector<uint8_t>& made) {
                    const int y = y0 + static_cast<int>(s * partRows);
                    const int n = std::min(static_cast<int>(partRows), y0 + rows - y);
                    made.resize(static_cast<size_t>(n) * m_rowBytes);
                    produce(y, n, made.data());
                    return static_cast<const uint8_t*>(made.data());
                });
            if (!written)
                return false;
            m_rowsIn += rows;
        }
        return true;
    }

    bool Finish() override {
        if (!m_begun || m_rowsIn != m_height)
            return false;
        // A final empty block (fixed codes, end of block), then the checksum.
        const uint8_t tail[6] = {0x03,
                                 0x00,
                                 static_cast<uint8_t>(m_adler >> 24),
                                 static_cast<uint8_t>(m_adler >> 16),
                                 static_cast<uint8_t>(m_adler >> 8),
                                 static_cast<uint8_t>(m_adler)};
        m_file.Write(tail, sizeof tail);
        m_offset += sizeof tail;
        const size_t streamLength = m_offset - m_streamStart;
        Put("\nendstream\nendobj\n");
        StartObject(6);
        Put(std::to_string(streamLength) + "\nendobj\n");
        StartObject(7);
        Put("<< /Title " + LiteralString(m_title) + " /Producer (Pelorin) >>\nendobj\n");
        const size_t xref = m_offset;
        std::string table = "xref\n0 8\n0000000000 65535 f \n";
        for (size_t k = 1; k <= 7; ++k) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", m_objectOffsets[k]);
            table += entry;
        }
        table += "trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
                 std::to_string(xref) + "\n%%EOF\n";
        Put(table);
        m_begun = false;
        return m_file.Commit();
    }

  private:
    void Put(const std::string& text) {
        m_file.Write(text.data(), text.size());
        m_offset += text.size();
    }
    void StartObject(int number) {
        m_objectOffsets[static_cast<size_t>(number)] = m_offset;
        Put(std::to_string(number) + " 0 obj\n");
    }

    size_t PartRows() const { return std::clamp<size_t>(kPartBytes / m_rowBytes, 1, 1 << 20); }

    // The next count rows in parts of PartRows() rows over the cores, then
    // in order into the stream; rowsOf(s, scratch) gives part s's rows
    // (made into scratch when they are not at hand).
    template <class RowsOf>
    bool CompressParts(size_t parts, int count, const RowsOf& rowsOf) {
        const size_t partRows = PartRows();
        m_packed.resize(std::max(m_packed.size(), parts));
        m_packedSize.assign(parts, 0);
        m_adlers.assign(parts, 1);
        ParallelRows(static_cast<uint32_t>(parts), partRows * m_rowBytes,
                     [&](uint32_t begin, uint32_t end) {
                         std::vector<uint8_t> made, filtered;
                         for (uint32_t s = begin; s < end; ++s) {
                             const size_t rows =
                                 std::min(partRows, static_cast<size_t>(count) - s * partRows);
                             CompressPart(rowsOf(s, made), rows, s, filtered);
                         }
                     });
        for (size_t s = 0; s < parts; ++s) {
            const size_t rows = std::min(partRows, static_cast<size_t>(count) - s * partRows);
            m_adler = static_cast<uint32_t>(adler32_combine(
                m_adler, m_adlers[s], static_cast<z_off_t>(rows * (m_rowBytes + 1))));
            m_file.Write(m_packed[s].data(), m_packedSize[s]);
            m_offset += m_packedSize[s];
        }
        return m_file.Ok();
    }

    // Part s (rows of rgb): each row behind its filter byte, the "Sub"
    // residuals (each sample less the one of the pixel to its left), then
    // Deflate blocks that leave the stream open for the next part.
    void CompressPart(const uint8_t* rgb, size_t rows, size_t s, std::vector<uint8_t>& filtered) {
        const size_t lineBytes = m_rowBytes + 1;
        filtered.resize(rows * lineBytes);
        for (size_t r = 0; r < rows; ++r) {
            uint8_t* line = filtered.data() + r * lineBytes;
            line[0] = kPngSub;
            PredictFromLeft(rgb + r * m_rowBytes, line + 1, m_rowBytes);
        }
        m_adlers[s] = libdeflate_adler32(1, filtered.data(), filtered.size());
        std::vector<uint8_t>& packed = m_packed[s];
        if (packed.size() < FastDeflateBound(filtered.size()))
            packed.resize(FastDeflateBound(filtered.size()));
        m_packedSize[s] = FastDeflate(filtered.data(), filtered.size(), false, packed.data());
    }

    AtomicFileWriter m_file;
    PdfPlacement m_placement;
    std::string m_title;
    bool m_begun = false;
    int m_width = 0, m_height = 0, m_rowsIn = 0;
    size_t m_rowBytes = 0;
    size_t m_offset = 0, m_streamStart = 0;
    size_t m_objectOffsets[8] = {};
    uint32_t m_adler = 1;
    std::vector<std::vector<uint8_t>> m_packed;  // a band's compressed parts, reused
    std::vector<size_t> m_packedSize;
    std::vector<uint32_t> m_adlers;
};

}  // namespace

std::unique_ptr<RowSink> OpenPdfPictureWriter(const std::string& path,
                                              const PdfPlacement& placement,
                                              const std::string& title) {
    return std::make_unique<PdfPictureWriter>(path, placement, title);
}

}  // namespace pelorin
