#pragma once
// Other programs as the tests ask them: the reference decoders and the file
// checkers (gm, djpeg, tiffinfo, pngcheck, the poppler tools, ldd) and
// pelorin-cli itself, run through the shell with their standard output read.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelorin::test {

// What a command printed on its standard output, and whether it ran and
// exited with status 0.
struct CommandRun {
    bool ok = false;
    std::string out;
};

inline CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    run.ok = ::pclose(pipe) == 0;
    return run;
}

// The standard output of a command, whatever its exit status ("" when it
// does not start).
inline std::string CommandOutput(const std::string& command) {
    return RunCommand(command).out;
}

// Whether the shell finds a program of that name (tests that compare with it
// skip without it).
inline bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace pelorin::test
