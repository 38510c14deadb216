/*
 * Formats the image layer's messages and sends each finished line either to the installed test
 * hook or to standard output. ShowLocatedMessage builds a "where text (file line N)" string and
 * passes it through ShowMessage, so both get the same prefix and destination.
 */
#include "IplMessage.h"

#include <cstdio>
#include <string>

namespace ipl {
namespace {
MessageHook g_hook = nullptr;

std::string BaseName(const char* path) {
    std::string p(path);
    auto slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}
}  // namespace

void SetMessageHook(MessageHook hook) {
    g_hook = hook;
}

void ShowMessage(int type, std::string_view text) {
    std::string line;
    switch (type) {
        case kError:
            line = "IPL_ERROR: ";
            break;
        case kWarning:
            line = "IPL_WARNING: ";
            break;
        case kNote:
            line = "IPL_NOTE: ";
            break;
        default:
            line = "Error: ShowMessage() unknown message type";
            break;
    }
    // An unknown type keeps only its fixed sentence; the caller's text is not appended.
    if (type >= kError && type <= kNote)
        line.append(text);
    // With a hook set, nothing goes to standard output and no newline is added.
    if (g_hook) {
        g_hook(type, line);
        return;
    }
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

void ShowLocatedMessage(int type, std::string_view where, std::string_view text, const char* file,
                        int line) {
    std::string s(where);
    s += ' ';
    s += text;
    s += " (";
    s += BaseName(file);
    s += " line ";
    s += std::to_string(line);
    s += ')';
    ShowMessage(type, s);
}

}  // namespace ipl
