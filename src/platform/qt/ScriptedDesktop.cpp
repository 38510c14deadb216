/*
 * A desktop that shows nothing: each dialog call is logged in requests and answered from the queue
 * m_answers in order. Messages are stored together with their owners instead of being shown. It
 * installs itself as both the desktop and the message sink for its lifetime.
 */
#include "ScriptedDesktop.h"

#include <QPrinter>

#include "FileFilter.h"

namespace pelorin {

ScriptedDesktop::ScriptedDesktop()
    : m_previousDesktop(SetDesktop(this)), m_previousSink(SetMessageSink(this)) {}

// Restores in the reverse order of installation.
ScriptedDesktop::~ScriptedDesktop() {
    SetMessageSink(m_previousSink);
    SetDesktop(m_previousDesktop);
}

ScriptedDesktop::Answer ScriptedDesktop::Next() {
    // Once the queue is empty, every further dialog gets Answer::Cancel().
    if (m_answers.empty())
        return Answer::Cancel();
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

void ScriptedDesktop::Message(QWidget* owner, const std::string& text) {
    messages.push_back(text);
    messageOwners.push_back(owner);
}

std::vector<std::string> ScriptedDesktop::OpenFiles(QWidget*, const std::string& filter,
                                                    const std::string& defaultExt, bool multiple) {
    requests.push_back({"open", filter, defaultExt, multiple});
    Answer a = Next();
    if (!a.accept)
        return {};
    // A scripted answer with several paths, given to a single-file dialog, is cut to its first
    // path.
    if (!multiple && a.paths.size() > 1)
        a.paths.resize(1);
    return a.paths;
}

std::optional<std::string> ScriptedDesktop::SaveFileOfType(QWidget* owner,
                                                           const std::string& filter,
                                                           const std::string& defaultExt,
                                                           int typeIndex) {
    std::optional<std::string> path = SaveFile(owner, filter, defaultExt);
    // SaveFile has just pushed the "save" request, so back() is that entry.
    requests.back().typeIndex = typeIndex;
    return path;
}

SaveChoice ScriptedDesktop::AskSaveChanges(QWidget*, const std::string& text) {
    requests.push_back({"ask-save", text, "", false});
    const Answer a = Next();
    // discard wins over accept; when neither is set the result is Cancel.
    if (a.discard)
        return SaveChoice::Discard;
    return a.accept ? SaveChoice::Save : SaveChoice::Cancel;
}

std::optional<std::string> ScriptedDesktop::SaveFile(QWidget*, const std::string& filter,
                                                     const std::string& defaultExt) {
    requests.push_back({"save", filter, defaultExt, false});
    Answer a = Next();
    if (!a.accept || a.paths.empty())
        return std::nullopt;
    // Like the real dialog: a name without an extension gets the default one.
    std::string path = a.paths.front();
    std::string ext = NormaliseDefaultExtension(defaultExt);
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component is looked at: with default ".png", "out.d/pic" becomes
    // "out.d/pic.png", while "out/pic.jpg" is kept.
    if (!ext.empty() && name.find('.') == std::string::npos)
        path += "." + ext;
    return path;
}

std::optional<uint32_t> ScriptedDesktop::ChooseColour(QWidget*, uint32_t) {
    requests.push_back({"colour", {}, {}, false});
    Answer a = Next();
    if (!a.accept)
        return std::nullopt;
    // Only the low 24 bits of the scripted colour are returned, as in the real dialog.
    return a.colour & 0xFFFFFFu;
}

bool ScriptedDesktop::ChoosePrinter(QWidget*, QPrinter& printer) {
    requests.push_back({"printer", {}, {}, false});
    Answer a = Next();
    if (!a.accept)
        return false;
    // The chosen "printer" is a PDF file at the scripted path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(a.pdfPath));
    return true;
}

bool ScriptedDesktop::ChoosePrinterAndResolution(QWidget*, QPrinter& printer,
                                                 PrintChoices& choices) {
    // The document's name as the dialog finds it (it proposes the file name).
    requests.push_back({"printer", printer.docName().toStdString(), {}, false});
    Answer a = Next();
    if (!a.accept)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(a.pdfPath));
    choices.atDeviceResolution = a.atDeviceResolution;
    choices.centre = a.centre;
    choices.cropMarks = a.cropMarks;
    return true;
}

std::optional<double> ScriptedDesktop::AskNumber(QWidget*, const std::string&,
                                                 const std::string& label, double initial,
                                                 double min, double max) {
    // The initial value is logged as text: 2.5 becomes "2.500000".
    requests.push_back({"number", label, std::to_string(initial), false});
    Answer a = Next();
    // Written as a negation so that a NaN answer, which fails both comparisons, is refused too;
    // numbers out of range also give std::nullopt.
    if (!a.accept || !(a.number >= min && a.number <= max))
        return std::nullopt;
    return a.number;
}

}  // namespace pelorin
