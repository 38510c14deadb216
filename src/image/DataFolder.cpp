/*
 * Finds the folder of run-time data files. It tries an environment override first, then a fixed
 * path relative to the program's own folder, then share/pelorin up to three folders above the
 * program. DataFolder caches the first lookup's result.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pelorin {
namespace {

namespace fs = std::filesystem;

#ifndef PELORIN_BIN_TO_DATA
#define PELORIN_BIN_TO_DATA "../share/pelorin"
#endif

// Build trees keep the programs a few folders below their top (src/cli,
// tests/image); three levels is enough for every one of them.
constexpr int kBuildTreeDepth = 3;

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string ProgramFolder() {
    std::error_code error;
    // This reads the Linux /proc link to the running executable. On failure the folder is empty,
    // so the lookup finds nothing unless PELORIN_DATA_DIR is set.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

}  // namespace

std::string FindDataFolder(const std::string& programFolder) {
    // A set but empty variable counts as unset.
    if (const char* dir = std::getenv("PELORIN_DATA_DIR"); dir && *dir)
        return dir;
    if (programFolder.empty())
        return {};
    const fs::path bin(programFolder);
    if (const fs::path installed = (bin / PELORIN_BIN_TO_DATA).lexically_normal();
        IsFolder(installed))
        return installed.string();
    fs::path above = bin;
    // For a program in /b/src/cli this tries /b/src/share/pelorin, then /b/share/pelorin, then
    // /share/pelorin.
    for (int level = 0; level < kBuildTreeDepth && above.has_parent_path(); ++level) {
        above = above.parent_path();
        if (const fs::path staged = above / "share" / "pelorin"; IsFolder(staged))
            return staged.string();
    }
    return {};
}

const std::string& DataFolder() {
    // A function-local static is initialised once and thread-safely, so changes to the environment
    // after the first call are ignored.
    static const std::string folder = FindDataFolder(ProgramFolder());
    return folder;
}

}  // namespace pelorin
