/*
 * Converts the windows' "|"-separated file filters to Qt's name-filter form and picks extensions
 * out of filters for default suffixes.
 */
#include "FileFilter.h"

#include <cctype>
#include <vector>

namespace pelorin {
namespace {

// Keeps empty pieces, a trailing one included: "a|b|" gives "a", "b" and "", and an empty text
// gives one empty piece.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string ToQtFileFilter(const std::string& filter) {
    if (filter.find('|') == std::string::npos)
        return filter;
    std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    // Walks description/pattern pairs; an unpaired last piece, such as the empty one after a
    // trailing "|", is dropped. Example: "Images|*.jpg; *.bmp|" gives "Images (*.jpg *.bmp)".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = Trim(parts[i]);
        std::string patterns;
        for (const std::string& p : Split(parts[i + 1], ';')) {
            std::string t = Trim(p);
            if (t.empty())
                continue;
            if (!patterns.empty())
                patterns += ' ';
            patterns += t;
        }
        if (description.empty() && patterns.empty())
            continue;
        // Qt reads the patterns from the last parenthesised group, so a
        // description that carries its own list ("ALL (*.jpg;*.bmp)") would be
        // read with ';' in it: drop it and append the list in Qt's form.
        if (!description.empty() && description.back() == ')') {
            size_t open = description.rfind('(');
            if (open != std::string::npos)
                description = Trim(description.substr(0, open));
        }
        if (!out.empty())
            out += ";;";
        // With no description the patterns stand in for it: "|*.a|" gives "*.a (*.a)".
        out += description.empty() ? patterns : description;
        out += " (" + patterns + ")";
    }
    return out;
}

std::string NormaliseDefaultExtension(const std::string& ext) {
    std::string e = ext;
    // rfind(x, 0) == 0 tests for a prefix: "*.*" loses "*" then ".", and the remaining "*" is
    // cleared.
    if (e.rfind("*", 0) == 0)
        e.erase(0, 1);
    if (e.rfind(".", 0) == 0)
        e.erase(0, 1);
    if (e == "*")
        e.clear();
    return e;
}

std::string FirstExtensionOfFilter(const std::string& qtFilter) {
    const size_t open = qtFilter.find('(');
    // The search starts after the first '(' so that a "*." inside the description is not taken.
    const size_t from = open == std::string::npos ? 0 : open + 1;
    size_t at = qtFilter.find("*.", from);
    while (at != std::string::npos) {
        size_t end = at + 2;
        // An extension ends at the first non-alphanumeric character: "*.tar.gz" gives "tar". "*.*"
        // names none, so the search moves on to the next pattern.
        while (end < qtFilter.size() && std::isalnum(static_cast<unsigned char>(qtFilter[end])))
            ++end;
        if (end > at + 2)
            return qtFilter.substr(at + 2, end - at - 2);
        at = qtFilter.find("*.", end);
    }
    return "";
}

}  // namespace pelorin
