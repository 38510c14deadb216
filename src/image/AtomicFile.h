#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file in the same folder, which then replaces the target.
#include <cstddef>
#include <string>

namespace pelorin {

// Returns false (target untouched, no temporary left) when any step fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace pelorin
