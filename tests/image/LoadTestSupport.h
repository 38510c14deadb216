#pragma once
// Helpers of the loading tests: pictures encoded with the formats' own
// libraries, files in a scratch folder, and decoding by an independent
// program (GraphicsMagick's gm, libjpeg-turbo's djpeg) to compare against.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "StdImage.h"

namespace pelorin::test {

using Bytes = std::vector<uint8_t>;

// A picture as plain RGB triples, row 0 at the top.
struct Rgb8 {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool operator==(const Rgb8&) const = default;
};

// The container's pixels through its palette (1/8 bits) or as they are.
inline Rgb8 ToRgb(const CStdImage& img) {
    Rgb8 out{img.GetWidth(), img.GetHeight(), {}};
    out.rgb.reserve(size_t{out.width} * out.height * 3);
    const auto& pal = img.GetPalette();
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t v = img.GetPixelFast(int(x), int(y));
            if (img.GetBits() != 24)
                v = v < pal.size() ? pal[v] : 0xDEADBEu;
            out.rgb.push_back(uint8_t(v >> 16));
            out.rgb.push_back(uint8_t(v >> 8));
            out.rgb.push_back(uint8_t(v));
        }
    return out;
}

// Largest difference of any channel between two pictures of equal size.
inline int MaxDifference(const Rgb8& a, const Rgb8& b) {
    if (a.width != b.width || a.height != b.height)
        return 999;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
    return worst;
}

// Files for the tests go to the work folder ctest gives each test program
// (inside the build tree), or to a per-process folder under /tmp.
inline std::filesystem::path ScratchDir() {
    const char* work = std::getenv("PELORIN_WORK_DIR");
    auto dir = work && *work ? std::filesystem::path(work) / "load-test"
                             : std::filesystem::temp_directory_path() /
                                   ("pelorin-load-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string WriteScratch(const std::string& name, const Bytes& bytes) {
    const auto path = ScratchDir() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Parses a binary PGM or PPM (P5/P6, maxval 255) as gm and djpeg write them;
// grey is widened to equal triples.
inline std::optional<Rgb8> ParsePnm(const Bytes& d) {
    size_t pos = 0;
    auto token = [&]() -> std::string {
        while (pos < d.size()) {
            if (d[pos] == '#') {
                while (pos < d.size() && d[pos] != '\n')
                    ++pos;
            } else if (std::isspace(d[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < d.size() && !std::isspace(d[pos]))
            t += char(d[pos++]);
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return std::nullopt;
    Rgb8 out;
    out.width = uint32_t(std::stoul(token()));
    out.height = uint32_t(std::stoul(token()));
    if (token() != "255")
        return std::nullopt;
    ++pos;
    const size_t channels = magic == "P6" ? 3 : 1;
    const size_t n = size_t{out.width} * out.height * channels;
    if (d.size() - pos < n)
        return std::nullopt;
    if (channels == 3) {
        out.rgb.assign(d.begin() + long(pos), d.begin() + long(pos + n));
    } else {
        for (size_t i = 0; i < n; ++i)
            out.rgb.insert(out.rgb.end(), 3, d[pos + i]);
    }
    return out;
}

// Runs a shell command and returns its standard output.
inline std::optional<Bytes> RunForOutput(const std::string& cmd) {
    const CommandRun run = RunCommand(cmd);
    if (!run.ok)
        return std::nullopt;
    return Bytes(run.out.begin(), run.out.end());
}

// The file as GraphicsMagick decodes it (first frame, 8 bits per channel).
inline std::optional<Rgb8> DecodeWithGm(const std::string& path) {
    auto out = RunForOutput("gm convert '" + path + "[0]' -depth 8 PPM:- 2>/dev/null");
    return out ? ParsePnm(*out) : std::nullopt;
}

// The file as libjpeg-turbo's own djpeg decodes it.
inline std::optional<Rgb8> DecodeWithDjpeg(const std::string& path) {
    auto out = RunForOutput("djpeg -pnm '" + path + "' 2>/dev/null");
    return out ? ParsePnm(*out) : std::nullopt;
}

// Smooth colours with some texture: compresses like a photograph.
inline Rgb8 TestPicture(uint32_t w, uint32_t h) {
    Rgb8 p{w, h, {}};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            p.rgb.push_back(uint8_t(x * 255 / std::max(1u, w - 1)));
            p.rgb.push_back(uint8_t(y * 255 / std::max(1u, h - 1)));
            p.rgb.push_back(uint8_t((x * 7 + y * 13) % 256));
        }
    return p;
}

// Encoders (LoadTestEncoders.cpp), each with its library's own writer.
Bytes EncodeJpeg(const Rgb8& picture, int quality, bool progressive);
Bytes EncodeJpegGrey(const Rgb8& picture);                            // the red channel as grey
Bytes EncodeJpegCmyk(uint32_t w, uint32_t h, const uint8_t cmyk[4]);  // one flat Adobe CMYK colour
struct PngLayout {
    int colourType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint32_t> palette;  // 0x00RRGGBB, for colour type 3
};
// samples: one value per sample of each pixel, row after row (16-bit depths
// take the value as the sample).
Bytes EncodePng(uint32_t w, uint32_t h, const PngLayout& layout,
                const std::vector<uint16_t>& samples);
struct TiffLayout {
    uint16_t photometric = 2;
    uint16_t bitsPerSample = 8;
    uint16_t samplesPerPixel = 3;
    uint16_t orientation = 1;
    uint16_t compression = 1;
    bool tiled = false;
    std::vector<uint16_t> colourMap;  // r..., g..., b... for palette pictures
};
// rows: packed bytes of each row as the file stores them.
Bytes EncodeTiff(uint32_t w, uint32_t h, const TiffLayout& layout, const std::vector<Bytes>& rows);
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint32_t> localMap;  // empty: use the global one
    std::vector<uint8_t> indices;    // width * height, row after row
};
Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalMap,
                int background, const std::vector<GifFrame>& frames);

}  // namespace pelorin::test
