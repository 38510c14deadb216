// Pelorin: the program starts into its main window and ends with it; files
// named on the command line open in it (CommandLine.h).
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "LargeBlock.h"
#include "MainWindow.h"
#include "MissingLibrary.h"
#include "QtDesktop.h"
#include "UserMessages.h"

namespace {

// A library a reader opens on first use is missing: the user is told which.
void ShowMissingLibrary(const std::string& text) {
    pelorin::ShowUserMessage(text);
}

// Prints the answer to --version, --help or a wrong argument; its exit code.
int Answer(const pelorin::CommandLine& line) {
    switch (line.action) {
        case pelorin::CommandLine::Action::kVersion:
            std::fputs(pelorin::VersionText(PELORIN_VERSION).c_str(), stdout);
            return 0;
        case pelorin::CommandLine::Action::kHelp:
            std::fputs(pelorin::HelpText().c_str(), stdout);
            return 0;
        default:
            std::fprintf(stderr, "pelorin: %s\n%s", line.error.c_str(),
                         pelorin::HelpText().c_str());
            return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Answered without a window, so they work without a display too.
    if (pelorin::AsksVersionOrHelp(argc, argv))
        return Answer(pelorin::ParseCommandLine({argv + 1, argv + argc}));
    pelorin::KeepHeapMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    QApplication::setApplicationVersion(QStringLiteral(PELORIN_VERSION));
    // The menu entry that started it (docks and task bars match them by it).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin"));
    // QApplication has taken its own options (-platform, ...) out of argc and
    // argv; the rest are kept as bytes, as file names are.
    const pelorin::CommandLine line = pelorin::ParseCommandLine({argv + 1, argv + argc});
    if (line.action != pelorin::CommandLine::Action::kWindow)
        return Answer(line);
    // Messages of the core ("Loading failed", ...) become message boxes.
    pelorin::DesktopMessageSink messages;
    pelorin::SetMissingLibraryNotice(&ShowMissingLibrary);
    pelorin::MainWindow window;
    window.show();
    // Opened from the event loop, so the window is drawn first.
    QTimer::singleShot(0, &window, [&window, &line] { window.OpenFromCommandLine(line); });
    window.exec();
    return 0;
}
