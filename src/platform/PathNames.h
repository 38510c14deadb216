#pragma once
// Path pieces shared by every file that names other files (projects, scenes).
// Both separators are understood, '/' and '\\', since files written on other
// systems name their pictures with either.
#include <string>

namespace pelorin {

// The part of a path after its last '/' or '\\' (the whole path when there is none).
std::string ShortNameOf(const std::string& path);

// The folder part of a path, up to and without its last '/' or '\\'; empty
// when there is none.
std::string FolderOf(const std::string& path);

// A path named inside the file at listingFile: a relative path is taken
// relative to that file's folder, an absolute or empty one is kept.
std::string ResolveBeside(const std::string& listingFile, const std::string& path);

}  // namespace pelorin
