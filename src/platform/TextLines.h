// Line reading, number scanning and number writing for the program's keyword
// text files (the project and the scene), all independent of the locale.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace pelorin::textfile {

// Reads whole lines of any length from a file; only the first kMaxKept
// characters of a line are kept, so a hostile file cannot exhaust memory.
class LineReader {
  public:
    static constexpr size_t kMaxKept = 16384;

    explicit LineReader(std::FILE* file) : m_file(file) {}
    // False at the end of the file (or on a read error: see Failed).
    bool Next();
    // The line without its line feed; a CR before the line feed is still there.
    const std::string& Text() const { return m_text; }
    bool EndedWithLineFeed() const { return m_endedWithLf; }
    // The line was longer than kMaxKept; Text holds its beginning.
    bool Truncated() const { return m_truncated; }
    bool Failed() const { return m_failed; }

  private:
    std::FILE* m_file;
    std::string m_text;
    bool m_endedWithLf = false;
    bool m_truncated = false;
    bool m_failed = false;
};

// Reads numbers one after the other from a line, as a C scanf with "%d" or
// "%f" conversions would: leading white space is skipped, a number ends where
// its characters end, and the first conversion that fails ends the reading.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : m_rest(text) {}
    // Skips the first word (the line's keyword).
    void SkipWord();
    bool Int(int32_t& value) { return Number(value); }
    bool Real(float& value) { return Number(value); }

  private:
    // One number of the value's type after optional spaces and an optional '+';
    // the value is changed only when a number was read.
    template <class T>
    bool Number(T& value);

    void SkipSpace();
    std::string_view m_rest;
};

// Opens a regular file for binary reading; nullptr for anything else (a folder,
// a FIFO, a device). Opening does not wait: a FIFO would block a plain open
// until someone writes to it.
std::FILE* OpenRegularFile(const std::string& path);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The first word of a line (white space skipped before it).
std::string_view FirstWord(std::string_view line);

// The text after the line's first space (empty when there is none), without a
// CR that ended the line: the value of a "keyword value with spaces" line.
std::string RestAfterFirstSpace(const LineReader& lines);

// The text of line from its second word to its end (white space before the
// second word skipped); empty when there is no second word.
std::string_view FromSecondWord(std::string_view line);

// The line without the CR of a CR LF line break.
std::string_view WithoutLineBreak(const LineReader& lines);

// Appends value in decimal ("%d").
void AppendInt(std::string& out, int64_t value);
// Appends value with six digits after the point ("%f"), in any locale.
void AppendReal(std::string& out, double value);

}  // namespace pelorin::textfile
