#pragma once
// The image layer's message channel. Messages are written to standard output
// with a prefix by type and are never shown in the user interface.
#include <string>
#include <string_view>

namespace ipl {

enum MessageType { kError = 0, kWarning = 1, kNote = 2 };

// Writes "IPL_ERROR: text", "IPL_WARNING: text" or "IPL_NOTE: text" as one line
// to standard output; an unknown type writes "Error: ShowMessage() unknown message type".
void ShowMessage(int type, std::string_view text);

// A member wrapper's message: "Class::Op() text (file line N)". Call it through
// IPL_LOCATED_MESSAGE so that the location is the caller's.
void ShowLocatedMessage(int type, std::string_view where, std::string_view text, const char* file,
                        int line);
#define IPL_LOCATED_MESSAGE(type, where, text) \
    ::ipl::ShowLocatedMessage((type), (where), (text), __FILE__, __LINE__)

// Kernel messages ("k_...") are built by the kernels and dropped on purpose:
// they reach neither the user nor the output. Kept as a call so that the
// kernels read like their contract.
inline void k_ShowMessage(int /*type*/, std::string_view /*text*/) {}

// Tests may capture the channel instead of standard output.
using MessageHook = void (*)(int type, const std::string& line);
void SetMessageHook(MessageHook hook);

}  // namespace ipl

using ipl::ShowMessage;
