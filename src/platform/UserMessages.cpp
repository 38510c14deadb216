/*
 * Sends every user message through one process-wide sink pointer, falling back to a console sink
 * on standard error. A RecordingMessageSink installs itself when constructed and puts back the
 * sink it replaced when destroyed.
 */
#include "UserMessages.h"

#include <cstdio>

namespace pelorin {
namespace {
ConsoleMessageSink g_console;
MessageSink* g_sink = nullptr;
}  // namespace

void ShowUserMessage(const std::string& text) {
    (g_sink ? g_sink : &g_console)->ShowMessage(text);
}

MessageSink* SetMessageSink(MessageSink* sink) {
    MessageSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

void ConsoleMessageSink::ShowMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

RecordingMessageSink::RecordingMessageSink() : m_previous(SetMessageSink(this)) {}
RecordingMessageSink::~RecordingMessageSink() {
    SetMessageSink(m_previous);
}

}  // namespace pelorin
