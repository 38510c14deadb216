/*
 * Declares QtDesktop, the Desktop built on Qt Widgets dialogs, and DesktopMessageSink, which
 * routes the core's ShowUserMessage calls to the installed desktop's Message. The sink saves the
 * previously installed sink on construction and restores it on destruction.
 */
#pragma once
// The desktop on Qt Widgets: QMessageBox, QFileDialog, QColorDialog, QPrintDialog.
#include "Desktop.h"
#include "UserMessages.h"

namespace pelorin {

// Every override shows a modal dialog and returns only after the user closes it. A cancelled
// dialog yields an empty list, std::nullopt, false or SaveChoice::Cancel.
class QtDesktop : public Desktop {
  public:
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
    SaveChoice AskSaveChanges(QWidget* owner, const std::string& text) override;
    std::optional<double> AskNumber(QWidget* owner, const std::string& title,
                                    const std::string& label, double initial, double min,
                                    double max) override;
};

// The core's messages (ShowUserMessage) as message boxes of the installed
// desktop, owned by the active window. Installs itself for its lifetime.
class DesktopMessageSink : public MessageSink {
  public:
    DesktopMessageSink();
    ~DesktopMessageSink() override;
    void ShowMessage(const std::string& text) override;

  private:
    // The sink that was installed before this one; the destructor restores it.
    MessageSink* m_previous;
};

}  // namespace pelorin
