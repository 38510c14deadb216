#pragma once
// What `pelorin` was asked on its command line:
//   pelorin                 the empty window
//   pelorin FILE.pip        the project, loaded as "Charger" loads it
//   pelorin FILE.hsl        the composer with the scene loaded
//   pelorin PICTURE...      a new project with those pictures as its views
//   pelorin --version | --help
// Qt's own options (-platform, -style, ...) are taken by QApplication before
// the files are read from what is left.
#include <string>
#include <vector>

namespace pelorin {

struct CommandLine {
    enum class Action { kWindow, kVersion, kHelp, kError };
    enum class Files { kNone, kProject, kScene, kPictures };
    Action action = Action::kWindow;
    Files kind = Files::kNone;
    std::vector<std::string> files;
    std::string error;  // for kError
};

// True when args ask for the version or help: answered before any window
// (and without a display).
bool AsksVersionOrHelp(int argc, char** argv);

// Reads the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The texts `pelorin --version` and `pelorin --help` print.
std::string VersionText(const char* version);
std::string HelpText();

}  // namespace pelorin
