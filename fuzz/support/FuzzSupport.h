#pragma once
// What the fuzz targets share: quiet message boxes and the input as a file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pelorin::fuzz {

// Messages meant for the user are dropped (the readers report every refusal).
void SilenceMessages();

// Writes the input to this process's own file with the given suffix
// (".hsl", ".pip") and returns its path, or "" when it cannot be written.
std::string WriteInputFile(const uint8_t* data, size_t size, const char* suffix);

}  // namespace pelorin::fuzz
