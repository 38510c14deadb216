#include "PrintFileWriter.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace pelorin {

namespace {

bool EndsWith(const std::string& lower, const char* suffix) {
    const std::string s(suffix);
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

bool WritePictureRows(const CStdImage& picture, double dpi, RowSink& sink) {
    if (picture.IsEmpty())
        return false;
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    if (!sink.Begin(w, h, dpi))
        return false;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    const int multiple = std::max(1, sink.BandRowsMultiple(w, h));
    const int bandRows =
        std::max(1, static_cast<int>((size_t{4} << 20) / rowBytes) / multiple) * multiple;
    std::vector<uint8_t> band(static_cast<size_t>(std::min(bandRows, h)) * rowBytes);
    for (int y0 = 0; y0 < h; y0 += bandRows) {
        const int count = std::min(bandRows, h - y0);
        for (int r = 0; r < count; ++r) {
            uint8_t* dst = band.data() + static_cast<size_t>(r) * rowBytes;
            const uint32_t y = static_cast<uint32_t>(y0 + r);
            if (picture.GetBits() == 24) {
                const uint8_t* src = picture.Row(y);  // blue, green, red
                for (int x = 0; x < w; ++x, src += 3, dst += 3) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                }
                continue;
            }
            // Palette pictures: indices past the palette are black.
            const std::vector<uint32_t>& palette = picture.GetPalette();
            for (int x = 0; x < w; ++x, dst += 3) {
                const uint32_t index = picture.GetPixelFast(x, static_cast<int>(y));
                const uint32_t v = index < palette.size() ? palette[index] : 0;
                dst[0] = static_cast<uint8_t>(v >> 16);
                dst[1] = static_cast<uint8_t>(v >> 8);
                dst[2] = static_cast<uint8_t>(v);
            }
        }
        if (!sink.WriteRows(band.data(), count))
            return false;
    }
    return sink.Finish();
}

}  // namespace pelorin
