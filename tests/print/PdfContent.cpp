/*
 * Reads a PDF file as raw text, cuts it into numbered objects, and replays the first page's
 * content stream to list every image the page draws. ReadObjects splits each "N 0 obj … endobj"
 * into dictionary text and stream bytes, trimmed to the stream's /Length. ReadPdfFirstPage then
 * finds the page object, its MediaBox and its content stream, and builds a map from XObject names
 * to object numbers. Tokenise and Decoded feed the content stream to a small interpreter that
 * tracks the transformation matrix through q, Q and cm. On each Do of an image it records that
 * matrix and the inflated, un-predicted samples, and PdfImageDraw's box methods map the unit
 * square through the matrix to points measured from the page's top.
 */
#include "PdfContent.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

// Row-vector composition: a point goes through m first, then through this matrix, so m's
// translation (e, f) is also carried through this matrix before this matrix's own translation is
// added. Example: this = translate(10, 20) and m = scale 2 give r = [2 0 0 2 10 20], which maps
// (1, 1) to (12, 22).
PdfMatrix PdfMatrix::After(const PdfMatrix& m) const {
    PdfMatrix r;
    r.a = m.a * a + m.b * c;
    r.b = m.a * b + m.b * d;
    r.c = m.c * a + m.d * c;
    r.d = m.c * b + m.d * d;
    r.e = m.e * a + m.f * c + e;
    r.f = m.e * b + m.f * d + f;
    return r;
}

// The point is the row vector [x y 1] times the matrix [a b 0; c d 0; e f 1].
void PdfMatrix::Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + e;
    oy = b * x + d * y + f;
}

namespace {

// PDF draws every image into the unit square of its own space, so these four mapped corners bound
// the drawn image even when the matrix rotates or mirrors it.
void Corners(const PdfMatrix& m, double xs[4], double ys[4]) {
    m.Apply(0, 0, xs[0], ys[0]);
    m.Apply(1, 0, xs[1], ys[1]);
    m.Apply(0, 1, xs[2], ys[2]);
    m.Apply(1, 1, xs[3], ys[3]);
}

// Inflates the whole zlib stream in 64 KiB output chunks and appends the filled part of each chunk
// to out. It loops while inflate returns Z_OK and succeeds only on Z_STREAM_END, so on truncated
// data it returns false with the bytes decoded so far left in out.
bool Inflate(const std::string& in, std::vector<unsigned char>& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // zlib's next_in is a non-const pointer, but inflate only reads the input; the casts satisfy
    // the type.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    unsigned char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// For objects without a stream, dict is the whole body, which includes plain number objects that
// an indirect /Length points at.
struct PdfObject {
    std::string dict;      // text before "stream" (or the whole object)
    std::string stream;    // raw stream bytes
    int lengthObject = 0;  // the object holding the stream's length, when not in dict
};

// Only generation-0 headers are matched, and objects are keyed by number, so a later object with
// the same number replaces an earlier one. Parsing stops at the first header that has no "endobj"
// after it.
std::map<int, PdfObject> ReadObjects(const std::string& file) {
    std::map<int, PdfObject> objects;
    static const std::regex header(R"((\d+) 0 obj)");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), header);
         it != std::sregex_iterator(); ++it) {
        const size_t start = size_t(it->position(0) + it->length(0));
        const size_t end = file.find("endobj", start);
        if (end == std::string::npos)
            break;
        std::string body = file.substr(start, end - start);
        PdfObject obj;
        size_t s = body.find("stream");
        // Data starts only when the first "stream" is followed directly by CRLF or LF; otherwise
        // the whole body is kept as dictionary text.
        if (s != std::string::npos && body.compare(s, 9, "stream\r\n") != 0 &&
            body.compare(s, 7, "stream\n") != 0)
            s = std::string::npos;
        if (s == std::string::npos) {
            obj.dict = body;
        } else {
            obj.dict = body.substr(0, s);
            // Skips "stream\r\n" (8 bytes) or "stream\n" (7 bytes).
            size_t dataStart = s + (body[s + 6] == '\r' ? 8 : 7);
            // The last "endstream" is used, so binary data that happens to spell that word earlier
            // does not end the stream.
            size_t dataEnd = body.rfind("endstream");
            std::string data = body.substr(dataStart, dataEnd - dataStart);
            // The length is authoritative; the EOL before "endstream" is not data.
            std::smatch m;
            static const std::regex lengthDirect(R"(/Length\s+(\d+)\s*(?:/|>>))");
            static const std::regex lengthObject(R"(/Length\s+(\d+)\s+0\s+R)");
            // A direct length must be followed by another key or ">>", so "12 0 R" is not misread
            // as 12. A length larger than the data found leaves the data whole.
            if (std::regex_search(obj.dict, m, lengthDirect)) {
                size_t n = std::stoul(m[1]);
                if (n <= data.size())
                    data.resize(n);
            } else if (std::regex_search(obj.dict, m, lengthObject)) {
                // The length object may appear later in the file, so it is read in the second pass
                // below.
                obj.lengthObject = std::stoi(m[1]);  // resolved below
            } else {
                // With no /Length, trailing CR and LF bytes are treated as the end-of-line before
                // endstream.
                while (!data.empty() && (data.back() == '\n' || data.back() == '\r'))
                    data.pop_back();
            }
            obj.stream = data;
        }
        objects[std::stoi((*it)[1])] = std::move(obj);
    }
    // Second pass: a length object's dict is its whole body, for example "\n1234\n", which stoul
    // reads after skipping the leading whitespace.
    for (auto& [number, obj] : objects) {
        if (obj.lengthObject == 0 || !objects.count(obj.lengthObject))
            continue;
        const size_t n = std::stoul(objects[obj.lengthObject].dict);
        if (n <= obj.stream.size())
            obj.stream.resize(n);
    }
    return objects;
}

// Undoes the PNG predictors of a Flate stream (/Predictor 10 to 15): each
// row of the image behind its filter type byte.
bool UndoPngPredictor(std::vector<unsigned char>& data, int columns, int colours, int bits) {
    // bpp is the number of bytes per whole pixel, at least 1, so sub-byte pixels compare with the
    // byte before them. Example: 613 RGB columns at 8 bits give bpp 3 and rowBytes 1839, so each
    // encoded row is 1840 bytes with its type byte.
    const size_t bpp = std::max<size_t>(1, size_t(colours) * size_t(bits) / 8);
    const size_t rowBytes = (size_t(columns) * size_t(colours) * size_t(bits) + 7) / 8;
    // The data must be whole rows, each with its filter byte; otherwise the function fails and
    // data is left unchanged.
    if (rowBytes == 0 || data.size() % (rowBytes + 1) != 0)
        return false;
    std::vector<unsigned char> out;
    // The row above the first row counts as all zeros for Up, Average and Paeth.
    std::vector<unsigned char> previous(rowBytes, 0);
    for (size_t at = 0; at < data.size(); at += rowBytes + 1) {
        const unsigned char type = data[at];
        std::vector<unsigned char> row(data.begin() + long(at) + 1,
                                       data.begin() + long(at + 1 + rowBytes));
        for (size_t i = 0; i < rowBytes; ++i) {
            // left comes from the row being rebuilt, so it is already decoded because row is
            // updated byte by byte in order.
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = previous[i];
            const int upLeft = i >= bpp ? previous[i - bpp] : 0;
            int add = 0;
            switch (type) {
                case 0:
                    break;
                case 1:
                    add = left;
                    break;
                case 2:
                    add = up;
                    break;
                case 3:
                    // Average floors the sum of two bytes; using int keeps the 9-bit sum from
                    // wrapping.
                    add = (left + up) / 2;
                    break;
                case 4: {
                    // Paeth picks the neighbour closest to p, preferring left, then up, on ties.
                    // Example: left 10, up 20, upLeft 15 give p 15, pa 5, pb 5, pc 0, so upLeft is
                    // chosen.
                    const int p = left + up - upLeft;
                    const int pa = std::abs(p - left), pb = std::abs(p - up),
                              pc = std::abs(p - upLeft);
                    add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                    break;
                }
                default:
                    // data is replaced only at the end, so an unknown filter type fails with the
                    // input untouched.
                    return false;
            }
            // The narrowing cast wraps modulo 256, as PNG filtering does.
            row[i] = static_cast<unsigned char>(row[i] + add);
        }
        out.insert(out.end(), row.begin(), row.end());
        previous = row;
    }
    data = std::move(out);
    return true;
}

std::string NameValue(const std::string& dict, const std::string& key) {
    std::smatch m;
    // Finds the first "/Key /Name" anywhere in the text and returns the name without its slash. An
    // array value such as a colour-space array yields an empty string. key goes into the regex as
    // written.
    std::regex r("/" + key + R"(\s*/(\w+))");
    return std::regex_search(dict, m, r) ? m[1].str() : std::string();
}

int IntValue(const std::string& dict, const std::string& key) {
    std::smatch m;
    // Non-negative integers only; 0 when the key is absent, which callers read as "not set", for
    // example Predictor 0 skips the predictor step.
    std::regex r("/" + key + R"(\s+(\d+))");
    return std::regex_search(dict, m, r) ? std::stoi(m[1]) : 0;
}

// Tokens of a content stream: numbers, names and operators; strings,
// hex strings and arrays are skipped as single tokens.
std::vector<std::string> Tokenise(const std::string& s) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < s.size()) {
        char ch = s[i];
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
        } else if (ch == '%') {
            // A comment runs to the end of its line.
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (ch == '(') {
            // depth counts unescaped parentheses and a backslash skips the next byte, so "\(" does
            // not nest. The whole string becomes one "()" token, so its bytes are never read as
            // operators.
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\') {
                    ++i;
                    continue;
                }
                if (s[i] == '(')
                    ++depth;
                if (s[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            tokens.push_back("()");
        } else if (ch == '<' && i + 1 < s.size() && s[i + 1] != '<') {
            i = s.find('>', i) + 1;
            tokens.push_back("<>");
        } else if (ch == '[' || ch == ']' || ch == '{' || ch == '}') {
            tokens.push_back(std::string(1, ch));
            ++i;
        } else if (ch == '<' || ch == '>') {
            tokens.push_back(s.substr(i, 2));
            i += 2;
        } else {
            // j starts one byte past i, so a leading '/' stays in the token: "/Im1 Do" gives
            // "/Im1" and "Do".
            size_t j = i + 1;
            while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) &&
                   std::string("()<>[]{}/%").find(s[j]) == std::string::npos)
                ++j;
            tokens.push_back(s.substr(i, j - i));
            i = j;
        }
    }
    return tokens;
}

// Only FlateDecode is undone; other streams are returned as stored, and a failed inflate yields
// what was decoded.
std::string Decoded(const PdfObject& o) {
    if (o.dict.find("/FlateDecode") == std::string::npos)
        return o.stream;
    std::vector<unsigned char> out;
    Inflate(o.stream, out);
    return std::string(out.begin(), out.end());
}

}  // namespace

double PdfImageDraw::Left() const {
    double xs[4], ys[4];
    Corners(ctm, xs, ys);
    return *std::min_element(xs, xs + 4);
}
double PdfImageDraw::Right() const {
    double xs[4], ys[4];
    Corners(ctm, xs, ys);
    return *std::max_element(xs, xs + 4);
}
double PdfImageDraw::Top(double pageHeight) const {
    double xs[4], ys[4];
    Corners(ctm, xs, ys);
    // PDF y grows upward, so the top edge is the largest y taken from the page height. Example:
    // height 842 with corner y from 600 to 700 gives Top 142 and Bottom 242.
    return pageHeight - *std::max_element(ys, ys + 4);
}
double PdfImageDraw::Bottom(double pageHeight) const {
    double xs[4], ys[4];
    Corners(ctm, xs, ys);
    return pageHeight - *std::min_element(ys, ys + 4);
}
bool PdfImageDraw::FirstRowOnTop() const {
    double x0, y0, x1, y1;
    ctm.Apply(0, 0, x0, y0);
    ctm.Apply(0, 1, x1, y1);  // image space (0, 1) holds the first row
    // True when image-space y = 1, the first sample row, lands higher on the page than y = 0,
    // meaning the matrix does not mirror the image vertically.
    return y1 > y0;
}

bool ReadPdfFirstPage(const std::string& path, PdfPage& page, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string file = ss.str();
    std::map<int, PdfObject> objects = ReadObjects(file);

    // The first /Type /Page object (not /Pages).
    const PdfObject* pageObj = nullptr;
    for (auto& [num, o] : objects) {
        // The lookahead rejects "/Pages". The map is ordered by object number, so "first" means
        // the lowest-numbered page object.
        if (std::regex_search(o.dict, std::regex(R"(/Type\s*/Page(?!s))"))) {
            pageObj = &o;
            break;
        }
    }
    if (!pageObj) {
        error = "no page";
        return false;
    }
    std::smatch m;
    // The MediaBox is read from the page dictionary only; without one there, width and height keep
    // their earlier values.
    if (std::regex_search(
            pageObj->dict, m,
            std::regex(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+))"))) {
        page.width = std::stod(m[3]) - std::stod(m[1]);
        page.height = std::stod(m[4]) - std::stod(m[2]);
    }
    // Names of XObjects anywhere in the file (Qt keeps one resource dictionary).
    std::map<std::string, int> xobjects;
    // XObject names are collected from every object, taking the text from the first "<<" to the
    // first ">>" after "/XObject". A name seen again maps to the later object.
    for (auto& [num, o] : objects) {
        size_t at = o.dict.find("/XObject");
        if (at == std::string::npos)
            continue;
        std::string rest = o.dict.substr(at);
        size_t open = rest.find("<<"), close = rest.find(">>");
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string body = rest.substr(open, close - open);
        static const std::regex entry(R"(/(\w+)\s+(\d+)\s+0\s+R)");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), entry);
             it != std::sregex_iterator(); ++it)
            xobjects[(*it)[1]] = std::stoi((*it)[2]);
    }
    std::vector<int> contents;
    // Only a single indirect /Contents reference is matched; anything else ends in "no page
    // contents".
    if (std::regex_search(pageObj->dict, m, std::regex(R"(/Contents\s+(\d+)\s+0\s+R)")))
        contents.push_back(std::stoi(m[1]));
    if (contents.empty()) {
        error = "no page contents";
        return false;
    }

    std::vector<PdfMatrix> stack;
    PdfMatrix ctm;
    std::vector<double> numbers;
    std::string lastName;
    for (int c : contents) {
        for (const std::string& t : Tokenise(Decoded(objects[c]))) {
            char* end = nullptr;
            const double v = std::strtod(t.c_str(), &end);
            // A token counts as a number only when strtod consumes all of it, so "()" and
            // operators fall through.
            if (t[0] != '/' && end == t.c_str() + t.size()) {
                numbers.push_back(v);
                continue;
            }
            if (t[0] == '/') {
                // Names do not clear the operands; the last name is kept for a following Do.
                lastName = t.substr(1);
                continue;
            }
            if (t == "q") {
                stack.push_back(ctm);
            } else if (t == "Q" && !stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            } else if (t == "cm" && numbers.size() >= 6) {
                const size_t k = numbers.size() - 6;
                ctm = ctm.After({numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3],
                                 numbers[k + 4], numbers[k + 5]});
            } else if (t == "Do" && xobjects.count(lastName)) {
                const PdfObject& o = objects[xobjects[lastName]];
                if (o.dict.find("/Image") != std::string::npos) {
                    PdfImageDraw draw;
                    draw.ctm = ctm;
                    draw.width = IntValue(o.dict, "Width");
                    draw.height = IntValue(o.dict, "Height");
                    draw.bitsPerComponent = IntValue(o.dict, "BitsPerComponent");
                    draw.colourSpace = NameValue(o.dict, "ColorSpace");
                    draw.filter = NameValue(o.dict, "Filter");
                    // Samples are decoded only for Flate images; other filters leave them empty.
                    if (draw.filter == "FlateDecode") {
                        Inflate(o.stream, draw.samples);
                        // Predictor values of 10 and up are PNG predictors. If undoing them fails,
                        // samples are cleared, so a comparison fails rather than seeing filter
                        // bytes as pixels.
                        if (IntValue(o.dict, "Predictor") >= 10 &&
                            !UndoPngPredictor(draw.samples, IntValue(o.dict, "Columns"),
                                              IntValue(o.dict, "Colors"), draw.bitsPerComponent))
                            draw.samples.clear();
                    }
                    page.images.push_back(std::move(draw));
                }
            }
            // Every token other than a number or a name clears the operands, including strings and
            // unknown operators, so stale numbers never reach a later cm.
            numbers.clear();
        }
    }
    return true;
}
