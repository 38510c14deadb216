#pragma once
// Loading any supported picture file into a container, and writing one.
// The format is recognised from the file's content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "StdImage.h"

// Decodes the file at path. False, with image unchanged, when the path has
// fewer than 4 characters, the file cannot be read, the decoder fails or the
// decoded bitmap is refused. Never throws.
bool LoadImageFile(const std::string& path, CStdImage& image);
// The same, decoding a JPEG into reuse's pixel block when it has the
// picture's size (see DecodeJpeg); reuse is emptied.
bool LoadImageFile(const std::string& path, CStdImage& image, CStdImage&& reuse);

// The same decoding from bytes in memory (the fuzz targets use it). nameHint is
// the file name, consulted only for formats without a signature (TGA).
bool LoadImageMemory(const uint8_t* data, size_t size, CStdImage& image,
                     const std::string& nameHint = {}, CStdImage* reuse = nullptr);

class CPaintlibConvert {
  public:
    // bitmap: a packed DIB (BITMAPINFOHEADER, colour table, pixel bits, rows
    // bottom-up) of size bytes.
    static bool ConvertBMIHToCStdImage(const uint8_t* bitmap, size_t size, CStdImage& image);
};
