#pragma once
// What the fuzz targets share: quiet message boxes, the input as a file, and
// the check that a size reader agrees with its decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "StdImage.h"

namespace pelorin::fuzz {

// Messages meant for the user are dropped (the readers report every refusal).
void SilenceMessages();

// Writes the input to this process's own file with the given suffix
// (".hsl", ".pip") and returns its path, or "" when it cannot be written.
std::string WriteInputFile(const uint8_t* data, size_t size, const char* suffix);

// A header's size reader must agree with its decoder: whenever the decoder
// reads a picture, the reader reads the header too and gives that picture's
// size. Aborts (a finding) otherwise.
void CheckSizeReader(bool decoded, uint32_t decodedWidth, uint32_t decodedHeight, bool sized,
                     uint32_t width, uint32_t height);

// Decodes the input with one reader and holds its size reader to it, as above.
using Decoder = bool (*)(const uint8_t* data, size_t size, CStdImage& image);
using SizeReader = bool (*)(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
void DecodeWithSizeCheck(Decoder decode, SizeReader readSize, const uint8_t* data, size_t size);

}  // namespace pelorin::fuzz
