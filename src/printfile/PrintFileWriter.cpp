/*
 * Chooses a print file's format from its name and opens the matching writer; the PDF writer needs
 * a placement, so it is opened through OpenPdfPictureWriter instead.
 */
#include "PrintFileWriter.h"

#include <algorithm>
#include <cctype>

namespace pelorin {

namespace {

bool EndsWith(const std::string& lower, const char* suffix) {
    const std::string s(suffix);
    // The name must be longer than the suffix, so a bare ".png" is kNone.
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
}

}  // namespace

PrintFileFormat PrintFileFormatOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (EndsWith(lower, ".tif") || EndsWith(lower, ".tiff"))
        return PrintFileFormat::kTiff;
    if (EndsWith(lower, ".png"))
        return PrintFileFormat::kPng;
    return PrintFileFormat::kNone;
}

std::unique_ptr<RowSink> OpenPrintFileWriter(const std::string& path) {
    // Null for kNone: an unknown extension gets no sink.
    switch (PrintFileFormatOf(path)) {
        case PrintFileFormat::kTiff:
            return OpenTiffWriter(path);
        case PrintFileFormat::kPng:
            return OpenPngWriter(path);
        case PrintFileFormat::kNone:
            break;
    }
    return nullptr;
}

}  // namespace pelorin
