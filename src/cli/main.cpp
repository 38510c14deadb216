// pelorin-cli: the headless front door to Pelorin's core.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "IplMessage.h"
#include "LargeBlock.h"
#include "UserMessages.h"

namespace {
// The image layer reports on standard output; here standard output carries the
// commands' results (JSON), so its lines go to standard error instead.
void ImageLayerToStderr(int, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

void PrintUsage() {
    std::printf("usage: pelorin-cli COMMAND [ARGS...]\n\nCommands:\n");
    for (const auto& c : pelorin::cli::AllCommands())
        std::printf("  %-14s %s\n", c.name, c.summary);
    std::printf(
        "\n\"pelorin-cli COMMAND --help\" describes one command; \"pelorin-cli --version\"\n"
        "prints the version.\n");
}
}  // namespace

int main(int argc, char** argv) {
    pelorin::KeepHeapMemory();
    // The console sink lives on main's stack for the whole run, so the pointer handed to
    // SetMessageSink stays valid until main returns.
    pelorin::ConsoleMessageSink console;
    pelorin::SetMessageSink(&console);
    ipl::SetMessageHook(&ImageLayerToStderr);
    // --version counts only as the sole argument: "pelorin-cli --version x" falls through to
    // command lookup and ends as an unknown command with exit 2.
    if (argc == 2 && (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-v"))) {
        std::printf("pelorin-cli %s\n", PELORIN_VERSION);
        return 0;
    }
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        PrintUsage();
        // No command at all is a usage error (2); an explicit help request succeeds (0).
        return argc < 2 ? 2 : 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : pelorin::cli::AllCommands()) {
        if (std::strcmp(c.name, argv[1]) != 0)
            continue;
        // -h or --help anywhere among the command's arguments, e.g. "scene a.hsl -h", prints that
        // command's usage and does not run it.
        for (const auto& a : args) {
            if (a == "--help" || a == "-h") {
                std::fputs(c.usage, stdout);
                return 0;
            }
        }
        return c.run(args);
    }
    std::fprintf(stderr, "pelorin-cli: unknown command \"%s\"\n", argv[1]);
    PrintUsage();
    return 2;
}
