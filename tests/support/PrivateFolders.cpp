#include "PrivateFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;

fs::path& TempFolder() {
    static fs::path folder;
    return folder;
}

}  // namespace

void UsePrivateFolders() {
    const std::string tag = "pelorin-test-" + std::to_string(::getpid());
    std::error_code ec;
    TempFolder() = fs::temp_directory_path(ec) / tag;
    fs::remove_all(TempFolder(), ec);
    fs::create_directories(TempFolder(), ec);
    // gtest's TempDir() expects the trailing separator.
    ::setenv("TEST_TMPDIR", (TempFolder().string() + "/").c_str(), 1);

    // Settings the program remembers (the chosen camera) stay out of the
    // user's own.
    ::setenv("XDG_CONFIG_HOME", (TempFolder() / "config").c_str(), 1);

    // The work folder named by the build stays the parent, so its files are
    // still found beside the test program; each process works one level down.
    if (const char* work = std::getenv("PELORIN_WORK_DIR"); work && *work)
        ::setenv("PELORIN_WORK_DIR", (fs::path(work) / tag).c_str(), 1);
}

void RemovePrivateFolders() {
    std::error_code ec;
    if (!TempFolder().empty())
        fs::remove_all(TempFolder(), ec);
}

int RunAllTestsInPrivateFolders() {
    UsePrivateFolders();
    const int status = RUN_ALL_TESTS();
    if (status == 0)
        RemovePrivateFolders();
    return status;
}

}  // namespace pelorin::test
