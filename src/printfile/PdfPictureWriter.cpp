// A one-page PDF holding one picture, streamed row by row. The picture is an
// image XObject, 8-bit RGB, Flate-compressed behind PNG predictors (the
// stream of FilteredRowStream), whose length is written after it as its own
// object.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FilteredStreamWriter.h"
#include "PageMarks.h"
#include "PrintFileWriter.h"
#include "Units.h"

namespace pelorin {

namespace {

// A number as PDF writes it: fixed notation, never the locale's comma.
std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    // Four decimals, then trailing zeros and a bare point dropped: 595.0 gives "595.0000", then
    // "595"; -0.00001 gives "-0.0000", then "-0", which is written 0.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// A PDF text string: a literal string when text is printable ASCII, else
// UTF-16BE with its byte order mark in hexadecimal (so a file name such as
// "été.pip" stays readable). Bytes that are not UTF-8 become U+FFFD.
std::string TextString(const std::string& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (ascii) {
        std::string s = "(";
        for (const char c : text) {
            // Only parentheses and backslashes need escaping in a literal string of printable
            // ASCII.
            if (c == '(' || c == ')' || c == '\\')
                s += '\\';
            s += c;
        }
        return s + ")";
    }
    std::string hex = "<FEFF";
    auto put = [&hex](unsigned unit) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", unit & 0xFFFFu);
        hex += buf;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned code = 0xFFFD;
        int length = 1;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            length = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            length = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            length = 4;
        }
        if (length > 1) {
            bool valid = end - p >= length;
            // The lead byte keeps its low 5, 4 or 3 bits for a 2-, 3- or 4-byte sequence, and each
            // continuation byte adds 6: C3 A9 gives 0x03, then 0xE9.
            unsigned value = *p & (0x7Fu >> length);
            for (int k = 1; valid && k < length; ++k) {
                valid = (p[k] & 0xC0) == 0x80;
                value = (value << 6) | (p[k] & 0x3Fu);
            }
            // A truncated sequence, a non-continuation byte, a value past U+10FFFF or a surrogate
            // yields U+FFFD and advances one byte, so the next byte is read afresh.
            if (valid && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                code = value;
            else
                length = 1;
        }
        // Past U+FFFF a code becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D
        // then DE00; control characters below 0x20 become U+FFFD.
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code < 0x20 ? 0xFFFD : code);
        }
        p += length;
    }
    return hex + ">";
}

// The page's drawing: the unit square to the picture's rectangle (first row
// on top; PDF measures from the page's bottom), then its crop marks.
std::string PageContent(const PdfPlacement& p, double w, double h) {
    const double left =
        p.left + PictureOffset(p.centre, p.cropMarks, w, p.printableWidth, kPointsPerInch);
    const double top =
        p.top + PictureOffset(p.centre, p.cropMarks, h, p.printableHeight, kPointsPerInch);
    // The cm matrix scales the unit square to w by h and puts its bottom-left corner at left and
    // at page height less top less h, since PDF's y runs upwards.
    std::string content = "q " + Number(w) + " 0 0 " + Number(h) + " " + Number(left) + " " +
                          Number(p.pageHeight - top - h) + " cm /Im0 Do Q\n";
    if (p.cropMarks) {
        content += "q 0 G " + Number(kCropMarkWidthPt) + " w\n";
        // The marks are laid out with y downwards like the picture's top, and each y is flipped
        // against the page height.
        for (const MarkLine& l : CropMarkLines(left, top, w, h, kPointsPerInch, kPointsPerInch))
            content += Number(l.x0) + " " + Number(p.pageHeight - l.y0) + " m " + Number(l.x1) +
                       " " + Number(p.pageHeight - l.y1) + " l S\n";
        content += "Q\n";
    }
    return content;
}

// Counts every byte it writes, since the cross-reference table and the image stream's length are
// byte offsets into the file.
class PdfPictureWriter : public FilteredStreamWriter {
  public:
    PdfPictureWriter(const std::string& path, const PdfPlacement& placement,
                     const std::string& title)
        : FilteredStreamWriter(path), m_placement(placement), m_title(title) {}

    bool Begin(int width, int height, double dpi) override {
        // One Begin per writer until Finish; NaN or non-positive dpi fails !(dpi > 0.0).
        if (m_begun || width < 1 || height < 1 || !(dpi > 0.0) || !m_file.Ok())
            return false;
        m_begun = true;
        const PdfPlacement& p = m_placement;
        // Without a size in the placement, pixels at dpi give points: 3000 pixels at 300 dpi are
        // 720 points.
        const double w = p.width > 0.0 ? p.width : width * kPointsPerInch / dpi;
        const double h = p.height > 0.0 ? p.height : height * kPointsPerInch / dpi;
        // Built first so that object 4 can state its length before its stream.
        const std::string content = PageContent(p, w, h);
        Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        // StartObject notes each object's byte offset for the cross-reference table that Finish
        // writes.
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
        // The image's length is known only when its stream ends, hence /Length 6 0 R, an object
        // written after it.
        Put("<< /Type /XObject /Subtype /Image /Width " + columns + " /Height " +
            std::to_string(height) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false"
            " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3"
            " /BitsPerComponent 8 /Columns " +
            columns + " >> /Length 6 0 R >>\nstream\n");
        // The counted length starts after "stream\n"; every piece the stream hands over is written
        // and added to the offset.
        m_streamStart = m_offset;
        return StartStream(width, height, [this](const uint8_t* bytes, size_t size) {
            m_file.Write(bytes, size);
            m_offset += size;
            return m_file.Ok();
        });
    }

    bool Finish() override {
        if (!m_begun || !EndStream())
            return false;
        // The newline put before endstream is not part of it.
        const size_t streamLength = m_offset - m_streamStart;
        Put("\nendstream\nendobj\n");
        StartObject(6);
        Put(std::to_string(streamLength) + "\nendobj\n");
        StartObject(7);
        Put("<< /Title " + TextString(m_title) + " /Producer (Pelorin) >>\nendobj\n");
        const size_t xref = m_offset;
        // Object 0 heads the free list; each entry is 20 bytes: a ten-digit offset, generation 0
        // and n.
        std::string table = "xref\n0 8\n0000000000 65535 f \n";
        for (size_t k = 1; k <= 7; ++k) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", m_objectOffsets[k]);
            table += entry;
        }
        table += "trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
                 std::to_string(xref) + "\n%%EOF\n";
        Put(table);
        // Cleared before Commit, so a second Finish returns false.
        m_begun = false;
        return m_file.Commit();
    }

  private:
    void Put(const std::string& text) {
        m_file.Write(text.data(), text.size());
        // Every byte of the file must pass through Put or the piece writer, or the offsets in the
        // table and the stream length go wrong.
        m_offset += text.size();
    }
    void StartObject(int number) {
        m_objectOffsets[static_cast<size_t>(number)] = m_offset;
        Put(std::to_string(number) + " 0 obj\n");
    }

    PdfPlacement m_placement;
    std::string m_title;
    bool m_begun = false;
    size_t m_offset = 0, m_streamStart = 0;
    // Indexed by object number, 1 to 7; slot 0 is unused.
    size_t m_objectOffsets[8] = {};
};

}  // namespace

std::unique_ptr<RowSink> OpenPdfPictureWriter(const std::string& path,
                                              const PdfPlacement& placement,
                                              const std::string& title) {
    // Driven as any RowSink: Begin, TakeRows, Finish.
    return std::make_unique<PdfPictureWriter>(path, placement, title);
}

}  // namespace pelorin
