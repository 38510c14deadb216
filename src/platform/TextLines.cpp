/*
 * Reads and writes line-based text files. LineReader returns one line at a time and keeps at most
 * kMaxKept bytes of each line. Scanner consumes spaces, words and numbers from the front of a
 * string view. The free helpers cut a line into words, remove a CRLF ending, and append integers
 * and fixed six-decimal reals to output text.
 */
#include "TextLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

namespace pelorin::textfile {

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

// Returns false at end of file when nothing was read, or after a read error; m_failed is never
// cleared here, so once it is set every later call also fails. A last line without a line feed is
// still returned, with EndedWithLineFeed false. Bytes past kMaxKept are dropped, but the line is
// still consumed up to its line feed.
bool LineReader::Next() {
    m_text.clear();
    m_endedWithLf = false;
    m_truncated = false;
    bool any = false;
    int c;
    // Byte by byte, so that a NUL or any other byte in a line is just a byte.
    while ((c = std::getc(m_file)) != EOF) {
        any = true;
        if (c == '\n') {
            m_endedWithLf = true;
            return true;
        }
        if (m_text.size() < kMaxKept)
            m_text.push_back(static_cast<char>(c));
        else
            m_truncated = true;
    }
    if (std::ferror(m_file))
        m_failed = true;
    return any && !m_failed;
}

void Scanner::SkipSpace() {
    while (!m_rest.empty() && IsSpace(m_rest.front()))
        m_rest.remove_prefix(1);
}

void Scanner::SkipWord() {
    SkipSpace();
    while (!m_rest.empty() && !IsSpace(m_rest.front()))
        m_rest.remove_prefix(1);
}

template <class T>
bool Scanner::Number(T& value) {
    SkipSpace();
    std::string_view s = m_rest;
    // from_chars does not accept a leading '+', so it is skipped here. On failure, only the
    // skipped spaces are consumed and value keeps its old content.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc())
        return false;
    value = v;
    // The advance is measured from m_rest.data(), so the skipped '+' is consumed along with the
    // digits.
    m_rest.remove_prefix(static_cast<size_t>(end - m_rest.data()));
    return true;
}

template bool Scanner::Number<int32_t>(int32_t&);
template bool Scanner::Number<float>(float&);

std::FILE* OpenRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open call from blocking on a FIFO or a device; such files are then
    // refused by the S_ISREG test, and the descriptor is closed whenever fdopen is not reached or
    // fails.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

std::string_view FromSecondWord(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsSpace(line[i]))
        ++i;
    while (i < line.size() && !IsSpace(line[i]))
        ++i;
    while (i < line.size() && IsSpace(line[i]))
        ++i;
    return line.substr(i);
}

std::string_view WithoutLineBreak(const LineReader& lines) {
    std::string_view line = lines.Text();
    // The carriage return is removed only before a line feed, so CRLF files read like LF files; a
    // final line with no line feed keeps its trailing '\r'.
    if (lines.EndedWithLineFeed() && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string RestAfterFirstSpace(const LineReader& lines) {
    const std::string_view line = WithoutLineBreak(lines);
    const size_t space = line.find(' ');
    // Only a plain space splits the line, not a tab; a line with no space gives an empty string.
    return space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1));
}

std::string_view FirstWord(std::string_view line) {
    size_t b = 0;
    while (b < line.size() && IsSpace(line[b]))
        ++b;
    size_t e = b;
    while (e < line.size() && !IsSpace(line[e]))
        ++e;
    return line.substr(b, e - b);
}

void AppendInt(std::string& out, int64_t value) {
    char buf[32];
    // 32 bytes hold any int64_t written in decimal, which takes at most 20 characters.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendReal(std::string& out, double value) {
    // Large enough for the biggest float in fixed notation with six decimals.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // If the number does not fit in the buffer, "0.000000" is written in its place.
    if (ec != std::errc()) {
        out += "0.000000";
        return;
    }
    out.append(buf, end);
}

}  // namespace pelorin::textfile
