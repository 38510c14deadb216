#pragma once
// The one way the core tells the user something ("Loading failed", ...).
// The window installs message boxes, the command line prints on stderr, tests
// record. The core never includes a toolkit header for this.
#include <string>
#include <vector>

namespace pelorin {

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // A modal message with one OK button; returns when the user has seen it.
    virtual void ShowMessage(const std::string& text) = 0;
};

// Shows text through the installed sink (standard error when none is installed).
void ShowUserMessage(const std::string& text);

// Installs a sink for the whole process; nullptr restores standard error.
// Returns the previous sink.
MessageSink* SetMessageSink(MessageSink* sink);

// Writes each message as one line on standard error.
class ConsoleMessageSink : public MessageSink {
  public:
    void ShowMessage(const std::string& text) override;
};

// Keeps every message, for tests; installs itself for its lifetime.
class RecordingMessageSink : public MessageSink {
  public:
    RecordingMessageSink();
    ~RecordingMessageSink() override;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;

  private:
    MessageSink* m_previous;
};

}  // namespace pelorin
