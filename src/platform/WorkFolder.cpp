/*
 * Works out the intermediate-file folder from environment variables and strips trailing slashes.
 * WorkFolder and WorkPath create the folder, one path component at a time, on every call. Callers
 * get an empty string when it cannot be created.
 */
#include "WorkFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace pelorin {
namespace {
// An empty variable counts as unset; without HOME too, the path falls under /tmp.
std::string Configured() {
    if (const char* dir = std::getenv("PELORIN_WORK_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/pelorin/work";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/pelorin/work";
}

// mkdir -p, the last component with mode 0700.
bool MakeFolders(const std::string& path) {
    // Each '/' after the first character, and the string's end, marks a prefix to create: for
    // "/a/b" that is "/a" and then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        const mode_t mode = pos == path.size() ? 0700 : 0755;
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also returned when a file has that name, so the final stat confirms that the path
    // is a directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string ConfiguredWorkFolder() {
    std::string dir = Configured();
    // The size check keeps a lone "/" intact.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string WorkFolder() {
    const std::string dir = ConfiguredWorkFolder();
    return MakeFolders(dir) ? dir : std::string();
}

std::string WorkPath(const std::string& name) {
    const std::string dir = WorkFolder();
    return dir.empty() ? std::string() : dir + "/" + name;
}

}  // namespace pelorin
