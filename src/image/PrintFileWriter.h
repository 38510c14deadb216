#pragma once
// Files for print shops: a picture streamed row by row into a TIFF or PNG that
// carries its resolution, so any raster processor prints it at its exact size.
// Both are written to a temporary file beside the target and renamed into
// place when complete; a failure or an abandoned writer leaves any earlier
// file untouched and no temporary behind.
#include <memory>
#include <string>

#include "RowSink.h"

namespace pelorin {

enum class PrintFileFormat { kNone, kTiff, kPng };

// By the file name's extension (".tif", ".tiff", ".png", any letter case).
PrintFileFormat PrintFileFormatOf(const std::string& path);

// TIFF: 8-bit RGB, Deflate with the horizontal predictor (strips compressed on
// every core), XResolution = YResolution = dpi per inch; BigTIFF when the
// picture could pass 4 GB. PNG: 8-bit RGB with pHYs in pixels per metre.
// Null for another extension.
std::unique_ptr<RowSink> OpenPrintFileWriter(const std::string& path);
std::unique_ptr<RowSink> OpenTiffWriter(const std::string& path);
std::unique_ptr<RowSink> OpenPngWriter(const std::string& path);

}  // namespace pelorin
