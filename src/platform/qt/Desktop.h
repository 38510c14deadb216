#pragma once
// What the windows ask of the desktop: message boxes and the standard dialogs
// (open and save file, colour, printer). The window code calls CurrentDesktop();
// the program installs the Qt implementation (the default), tests install a
// ScriptedDesktop that records messages and answers dialogs from a queue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace pelorin {

// The answer to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

// The choices of the printer dialog's "Lentilles" tab.
struct PrintChoices {
    bool atDeviceResolution = false;  // the picture computed for the printer's resolution
    bool centre = false;              // centred on the page
    bool cropMarks = false;           // crop marks outside the picture
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Modal message with one OK button; owner may be nullptr (no owner window).
    virtual void Message(QWidget* owner, const std::string& text) = 0;

    // Open-file dialog; every chosen file must exist. filter is in the
    // "Description|*.a;*.b|Description|*.c|" form the windows use. defaultExt
    // may be given as "pip", ".pip" or "*.pip". Returns the chosen paths in the
    // dialog's order; empty when cancelled.
    virtual std::vector<std::string> OpenFiles(QWidget* owner, const std::string& filter,
                                               const std::string& defaultExt, bool multiple) = 0;

    // Save-file dialog that asks before overwriting; the default extension is
    // appended to a name without one. nullopt when cancelled.
    virtual std::optional<std::string> SaveFile(QWidget* owner, const std::string& filter,
                                                const std::string& defaultExt) = 0;

    // The save-file dialog with the filter's type typeIndex (0 = the first
    // "Description|patterns" pair) chosen when it opens; a name typed without
    // an extension takes the chosen type's. By default the plain dialog.
    virtual std::optional<std::string> SaveFileOfType(QWidget* owner, const std::string& filter,
                                                      const std::string& defaultExt,
                                                      int typeIndex) {
        (void)typeIndex;
        return SaveFile(owner, filter, defaultExt);
    }

    // Colour choice, colours as 0x00RRGGBB. nullopt when cancelled.
    virtual std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t initial) = 0;

    // Printer choice (no page range, no selection); on true, printer is set up
    // for the chosen device and ready for a QPainter.
    virtual bool ChoosePrinter(QWidget* owner, QPrinter& printer) = 0;

    // The printer choice with the "Lentilles" tab's choices (in: shown, out:
    // chosen). Without such a tab to offer: ChoosePrinter, the choices
    // unchanged.
    virtual bool ChoosePrinterAndResolution(QWidget* owner, QPrinter& printer,
                                            PrintChoices& choices) {
        (void)choices;
        return ChoosePrinter(owner, printer);
    }

    // Asks whether to save changes before they would be lost: "Save",
    // "Discard" (go on without saving) or "Cancel" (do nothing). The
    // default, without such a dialog, cancels.
    virtual SaveChoice AskSaveChanges(QWidget* owner, const std::string& text) {
        (void)owner, (void)text;
        return SaveChoice::Cancel;
    }

    // A number typed by the user between min and max, initial shown first.
    // nullopt when cancelled (the default: no such dialog).
    virtual std::optional<double> AskNumber(QWidget* owner, const std::string& title,
                                            const std::string& label, double initial, double min,
                                            double max) {
        (void)owner, (void)title, (void)label, (void)initial, (void)min, (void)max;
        return std::nullopt;
    }
};

// The installed desktop; the Qt implementation when none was installed.
Desktop& CurrentDesktop();

// Installs desktop for the whole process (nullptr restores the Qt one);
// returns the previous one (nullptr when it was the Qt default).
Desktop* SetDesktop(Desktop* desktop);

}  // namespace pelorin
