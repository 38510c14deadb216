#include "PathNames.h"

namespace pelorin {

std::string ShortNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string ResolveBeside(const std::string& listingFile, const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    const size_t cut = listingFile.find_last_of("/\\");
    if (cut == std::string::npos)
        return path;  // the listing file is in the working folder, and so is path
    return listingFile.substr(0, cut + 1) + path;
}

}  // namespace pelorin
