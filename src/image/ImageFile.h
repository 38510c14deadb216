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

// The size the file's picture would decode to, read with the decoder's own
// parsing up to the pixels without decoding them: the header of a bitmap
// format, the page of a metafile. PICT alone is decoded whole (its reader's
// page size without pixels is not always the picture's). False when the file
// cannot be read or its header is refused; true does not promise that the
// pixels that follow decode.
bool ReadImageFileSize(const std::string& path, uint32_t& width, uint32_t& height);
bool ReadImageMemorySize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                         const std::string& nameHint = {});

// How many pictures this process has decoded (LoadImageFile, LoadImageMemory
// and LoadImageFileSparse calls, and the PICT size readings), so that tests
// can hold a job to decoding each file once.
uint64_t ImageDecodeCount();

class CPaintlibConvert {
  public:
    // bitmap: a packed DIB (BITMAPINFOHEADER, colour table, pixel bits, rows
    // bottom-up) of size bytes.
    static bool ConvertBMIHToCStdImage(const uint8_t* bitmap, size_t size, CStdImage& image);
};
