// The files named on `pelorin`'s command line, opened once the window shows.
#include <filesystem>
#include <fstream>

#include "CommandLine.h"
#include "MainWindow.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

// Paths as the user typed them, relative to the folder the program started
// in: kept absolute in the project, whose views are reopened later.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// A project or scene named on the command line was not chosen in a dialog
// that only offers existing files: one that cannot be opened is told.
bool Readable(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    return std::ifstream(path, std::ios::binary).is_open();
}

}  // namespace

void MainWindow::OpenFromCommandLine(const CommandLine& line) {
    std::vector<std::string> files;
    for (const std::string& file : line.files)
        files.push_back(Absolute(file));
    switch (line.kind) {
        case CommandLine::Files::kNone:
            return;
        case CommandLine::Files::kProject:
        case CommandLine::Files::kScene:
            if (!Readable(files.front())) {
                ShowUserMessage("Loading failed");
                return;
            }
            if (line.kind == CommandLine::Files::kProject)
                LoadProjectFrom(files.front());
            else
                OpenComposer(files.front());
            return;
        case CommandLine::Files::kPictures:
            AddViewFiles(files);
            return;
    }
}

}  // namespace pelorin
