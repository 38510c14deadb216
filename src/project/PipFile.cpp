// The project file (".pip"): a short text of keyword lines. Six header lines
// (title, zone, mode, print size, lens, flip), then seven lines per view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "PrintProject.h"
#include "TextLines.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

// Longest view path the reader accepts (the system's own path limit).
constexpr size_t kMaxPathLength = 4096;

// A path with a line break cannot be written as one line and read back.
bool FitsOnOneLine(const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos;
}

template <typename T, size_t N>
void AppendList(std::string& out, const char* keyword, const std::array<T, N>& values) {
    out += keyword;
    for (T v : values) {
        out += ' ';
        if constexpr (std::is_integral_v<T>)
            textfile::AppendInt(out, v);
        else
            textfile::AppendReal(out, v);
    }
    out += '\n';
}

// Reads up to N numbers into a copy and stores what was read; a line with a
// value that is not a finite number is refused whole.
template <size_t N>
void ReadReals(std::string_view line, std::array<float, N>& into) {
    textfile::Scanner scan(line);
    scan.SkipWord();
    std::array<float, N> values = into;
    for (size_t k = 0; k < N; ++k) {
        if (!scan.Real(values[k]))
            break;
        if (!std::isfinite(values[k]))
            return;
    }
    into = values;
}

template <size_t N>
void ReadInts(std::string_view line, std::array<int32_t, N>& into) {
    textfile::Scanner scan(line);
    scan.SkipWord();
    for (size_t k = 0; k < N; ++k)
        if (!scan.Int(into[k]))
            break;
}

// The view path of a "name" line: from the first space to the end of the
// line, without the line break itself (LF or CR LF). Empty tooLong marks a
// path the reader refuses.
struct NameLine {
    std::string path;
    bool tooLong = false;
};

NameLine ReadNameLine(const textfile::LineReader& lines) {
    NameLine n;
    n.path = textfile::RestAfterFirstSpace(lines);
    n.tooLong = lines.Truncated() || n.path.size() > kMaxPathLength;
    return n;
}

}  // namespace

bool PrintProject::SaveProject(const std::string& path, float widthCm, float heightCm, float lpi,
                               int flipCode) const {
    bool representable = FitsOnOneLine(path);
    for (const ViewEntry& v : views)
        representable = representable && FitsOnOneLine(v.path);
    if (!representable) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    std::string text;
    text += "Title: " + path + "\n";
    AppendList(text, "sub", sub);
    text += "mode ";
    textfile::AppendInt(text, mode);
    text += "\ndim ";
    textfile::AppendReal(text, widthCm);
    text += ' ';
    textfile::AppendReal(text, heightCm);
    text += "\nlens ";
    textfile::AppendReal(text, lpi);
    text += "\nflip ";
    textfile::AppendInt(text, flipCode);
    text += '\n';
    for (const ViewEntry& v : views) {
        text += "name " + v.path + "\n";
        AppendList(text, "posx", v.posx);
        AppendList(text, "posy", v.posy);
        AppendList(text, "angle", v.angle);
        AppendList(text, "zoom", v.zoom);
        text += "fixed_x ";
        textfile::AppendInt(text, v.fixed_x);
        text += "\nfixed_y ";
        textfile::AppendInt(text, v.fixed_y);
        text += '\n';
    }
    // Written beside the old file and renamed over it: a failed save keeps
    // the previous project.
    if (!WriteFileAtomically(path, text.data(), text.size())) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    return true;
}

ProjectLoadResult PrintProject::LoadProject(const std::string& path, PrintSettings& settings,
                                            const ViewAddedCallback& onViewAdded) {
    ProjectLoadResult result;
    textfile::FilePtr file(textfile::OpenRegularFile(path));
    if (!file)
        return result;  // no message: the caller shows nothing either

    textfile::LineReader lines(file.get());
    int lineNo = 0;
    int currentIndex = -1;  // the view the parameter lines go to
    while (lines.Next()) {
        ++lineNo;
        const std::string& line = lines.Text();
        if (lineNo == 1)
            continue;  // the title
        if (lineNo <= 6) {
            // The header is taken by position, whatever its keywords.
            textfile::Scanner scan(line);
            scan.SkipWord();
            switch (lineNo) {
                case 2:
                    for (int32_t& corner : sub)
                        if (!scan.Int(corner))
                            break;
                    break;
                case 3:
                    scan.Int(result.savedMode);
                    break;
                case 4: {
                    float w = settings.printWidthCm, h = settings.printHeightCm;
                    const bool gotW = scan.Real(w);
                    const bool gotH = gotW && scan.Real(h);
                    if (gotW && std::isfinite(w))
                        settings.printWidthCm = w;
                    if (gotH && std::isfinite(w) && std::isfinite(h))
                        settings.printHeightCm = h;
                    break;
                }
                case 5: {
                    float lpi = settings.lpi;
                    if (scan.Real(lpi) && std::isfinite(lpi))
                        settings.lpi = lpi;
                    break;
                }
                case 6: {
                    int32_t f = 0;
                    if (scan.Int(f)) {
                        settings.flip = (f != 1);
                        result.flipIndex = (f == 1 || f == 2) ? f - 1 : -1;
                    }
                    result.headerRead = true;
                    break;
                }
            }
            continue;
        }

        const std::string_view keyword = textfile::FirstWord(line);
        if (keyword == "name") {
            const NameLine name = ReadNameLine(lines);
            const std::string& viewPath = name.path;
            if (name.tooLong)
                ShowUserMessage("Loading failed");
            if (name.tooLong || AddPendingView(viewPath, ShortNameOf(viewPath)) != 0)
                return result;  // the views loaded so far stay; not complete
            currentIndex = viewCount - 1;
            if (onViewAdded)
                onViewAdded(currentIndex, views[currentIndex].shortName);
            continue;
        }
        ViewEntry* current = GetView(currentIndex);
        if (!current || lines.Truncated())
            continue;
        if (keyword == "posx") {
            ReadInts(line, current->posx);
        } else if (keyword == "posy") {
            ReadInts(line, current->posy);
        } else if (keyword == "angle") {
            ReadReals(line, current->angle);
        } else if (keyword == "zoom") {
            ReadReals(line, current->zoom);
        } else if (keyword == "fixed_x" || keyword == "fixed_y") {
            std::array<int32_t, 1> value{keyword == "fixed_x" ? current->fixed_x
                                                              : current->fixed_y};
            ReadInts(line, value);
            (keyword == "fixed_x" ? current->fixed_x : current->fixed_y) = value[0];
        }
    }
    if (lines.Failed())
        return result;
    result.complete = true;
    return result;
}

}  // namespace pelorin
