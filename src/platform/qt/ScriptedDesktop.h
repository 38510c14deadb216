#pragma once
// A desktop for tests: records every message (also the core's, through the
// message sink) and every dialog request, and answers dialogs from a queue.
// An empty queue answers "cancelled". Installs itself for its lifetime.
#include <deque>

#include "Desktop.h"
#include "UserMessages.h"

namespace pelorin {

class ScriptedDesktop : public Desktop, public MessageSink {
  public:
    struct Answer {
        bool accept = false;
        std::vector<std::string> paths;   // open / save
        uint32_t colour = 0;              // colour dialog
        std::string pdfPath;              // printer dialog: print to this PDF file
        bool atDeviceResolution = false;  // printer dialog: the resolution choice
        double number = 0.0;              // number question
        bool discard = false;             // save question: "Discard" (accept: "Save")
        bool centre = false;              // printer dialog: "Lentilles" tab choices
        bool cropMarks = false;

        static Answer Cancel() { return {}; }
        static Answer Files(std::vector<std::string> p) { return {true, std::move(p), 0, {}}; }
        static Answer Colour(uint32_t c) { return {true, {}, c, {}}; }
        static Answer PrintToPdf(std::string path) { return {true, {}, 0, std::move(path)}; }
        static Answer PrintToPdfAtDeviceResolution(std::string path) {
            return {true, {}, 0, std::move(path), true};
        }
        static Answer Number(double n) { return {true, {}, 0, {}, false, n}; }
        static Answer Save() { return {true, {}, 0, {}, false, 0.0}; }
        static Answer Discard() { return {false, {}, 0, {}, false, 0.0, true}; }
    };
    struct Request {
        std::string kind;    // "open", "save", "colour", "printer", "number", "ask-save"
        std::string filter;  // printer dialog: the document's name when it opens
        std::string defaultExt;
        bool multiple = false;
        int typeIndex = 0;  // save: the file type offered first
    };

    ScriptedDesktop();
    ~ScriptedDesktop() override;
    ScriptedDesktop(const ScriptedDesktop&) = delete;
    ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

    void Queue(Answer answer) { m_answers.push_back(std::move(answer)); }

    void Message(QWidget* owner, const std::string& text) override;
    std::vector<std::string> OpenFiles(QWidget* owner, const std::string& filter,
                                       const std::string& defaultExt, bool multiple) override;
    std::optional<std::string> SaveFile(QWidget* owner, const std::string& filter,
                                        const std::string& defaultExt) override;
    std::optional<std::string> SaveFileOfType(QWidget* owner, const std::string& filter,
                                              const std::string& defaultExt,
                                              int typeIndex) override;
    std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t initial) override;
    bool ChoosePrinter(QWidget* owner, QPrinter& printer) override;
    bool ChoosePrinterAndResolution(QWidget* owner, QPrinter& printer,
                                    PrintChoices& choices) override;
    // Records the question (its label as the filter, the initial value as defaultExt).
    std::optional<double> AskNumber(QWidget* owner, const std::string& title,
                                    const std::string& label, double initial, double min,
                                    double max) override;
    // Records the question (its text as the filter); an empty queue cancels.
    SaveChoice AskSaveChanges(QWidget* owner, const std::string& text) override;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;
    std::vector<QWidget*> messageOwners;  // owner of each message box (nullptr for the core's)
    std::vector<Request> requests;

  private:
    Answer Next();

    std::deque<Answer> m_answers;
    Desktop* m_previousDesktop;
    MessageSink* m_previousSink;
};

}  // namespace pelorin
