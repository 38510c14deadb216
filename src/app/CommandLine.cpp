/*
 * Turns the program's arguments into one request: print the version or the help, report an error,
 * or open files of one kind. Options are recognised until a lone "--", and every argument after it
 * is a file, even one starting with "-". The first file decides the kind: a .pip or .hsl file must
 * stand alone, and otherwise every file is a picture and none may be a .pip or .hsl.
 * AsksVersionOrHelp scans the raw argv for the same option words, so the answer can come before
 * any window exists.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>

namespace pelorin {
namespace {

// Compares the ends without regard to case, so "Scene.HSL" matches "hsl". The path must be longer
// than the dotted extension, so a path that is only ".pip" is no match.
bool HasExtension(const std::string& path, const char* extension) {
    const std::string dotted = std::string(".") + extension;
    if (path.size() <= dotted.size())
        return false;
    return std::equal(dotted.rbegin(), dotted.rend(), path.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

CommandLine Error(std::string text) {
    CommandLine line;
    line.action = CommandLine::Action::kError;
    line.error = std::move(text);
    return line;
}

}  // namespace

// Starts at 1 to skip the program's name. It stops at "--" because what follows is files, so a
// file named "-h" after it asks nothing.
bool AsksVersionOrHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "--version" || arg == "-v" || arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

// The first version or help option returns at once and drops any files gathered before it. A lone
// "-" has size 1, so it is kept as a file.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--version" || arg == "-v")) {
            line.action = CommandLine::Action::kVersion;
            return line;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::kHelp;
            return line;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return Error("unknown option \"" + arg + "\"");
        } else {
            line.files.push_back(arg);
        }
    }
    // With no files this is the default action, the empty window, with kind kNone.
    if (line.files.empty())
        return line;
    const bool project = HasExtension(line.files.front(), "pip");
    const bool scene = HasExtension(line.files.front(), "hsl");
    if (project || scene) {
        if (line.files.size() > 1)
            return Error("a project (.pip) or a scene (.hsl) is opened alone");
        line.kind = project ? CommandLine::Files::kProject : CommandLine::Files::kScene;
        return line;
    }
    // Reached only when the first file is a picture, so a project or scene later in the list is
    // refused with the same message.
    for (const std::string& file : line.files) {
        if (HasExtension(file, "pip") || HasExtension(file, "hsl"))
            return Error("a project (.pip) or a scene (.hsl) is opened alone");
    }
    line.kind = CommandLine::Files::kPictures;
    return line;
}

std::string VersionText(const char* version) {
    return std::string("pelorin ") + version + "\n";
}

std::string HelpText() {
    return "usage: pelorin [FILE.pip | FILE.hsl | PICTURE...]\n"
           "\n"
           "Prepares pictures for lenticular printing.\n"
           "\n"
           "  FILE.pip      open the project, in the step it was saved in\n"
           "  FILE.hsl      open the 3D composer with the scene\n"
           "  PICTURE...    start a project with these pictures as its views\n"
           "  --version     print the version and end\n"
           "  --help        print this help and end\n";
}

}  // namespace pelorin
