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

// Where a picture goes on a one-page PDF, in points (1/72 inch) from the
// page's top-left corner. A width or height of 0 takes the picture's pixels
// at the resolution its rows are written with. (left, top) is the printable
// area's corner: the picture starts there unless it is centred on the
// printable area or leaves room for its crop marks (PageMarks.h).
struct PdfPlacement {
    double pageWidth = 595.0, pageHeight = 842.0;
    double left = 0.0, top = 0.0;
    double width = 0.0, height = 0.0;
    double printableWidth = 0.0, printableHeight = 0.0;
    bool centre = false;
    bool cropMarks = false;
};

// A PDF of one page holding the picture in that rectangle: 8-bit RGB,
// lossless (Flate with PNG predictors, compressed on every core), drawn
// without smoothing; title (UTF-8) in the document information. Written, as the
// other print files, through a temporary file renamed into place.
std::unique_ptr<RowSink> OpenPdfPictureWriter(const std::string& path,
                                              const PdfPlacement& placement,
                                              const std::string& title);

}  // namespace pelorin
