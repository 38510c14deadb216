#pragma once
// Helpers of the format reader tests (TGA, PSD, GraphicsMagick formats, EMF):
// files from the shared corpus and tests/data, pictures as RGB triples, and
// GraphicsMagick's own command-line decoder as the reference to compare with.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "LoadTestSupport.h"
#include "StdImage.h"

namespace pelorin::test::readers {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path Corpus(const char* folder) {
    return std::filesystem::path(PELORIN_CORPUS_DIR) / folder;
}
inline std::filesystem::path TestData(const char* name) {
    return std::filesystem::path(PELORIN_TEST_DATA_DIR) / name;
}

// Every regular file of a corpus folder, sorted (empty when the corpus is absent).
inline std::vector<std::filesystem::path> CorpusFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Corpus(folder), ec))
        if (e.is_regular_file() && e.path().extension() != ".md")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// 0x00RRGGBB of a pixel, through the palette for 1 and 8 bits.
inline uint32_t ColourAt(const CStdImage& img, int x, int y) {
    const uint32_t v = img.GetPixelFast(x, y);
    if (img.GetBits() == 24)
        return v;
    const auto& pal = img.GetPalette();
    return v < pal.size() ? pal[v] : 0xBAD0BADu;
}

// The whole picture as 0x00RRGGBB values, row 0 first.
inline std::vector<uint32_t> Colours(const CStdImage& img) {
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x)
            out.push_back(ColourAt(img, int(x), int(y)));
    return out;
}

// A recognisable picture to check that a failed decode leaves its target alone.
inline CImage Sentinel() {
    CImage img(3, 2, 24, 0);
    img.SetPixelFast(1, 1, 0x123456);
    return img;
}

struct Reference {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> colours;
};

// The file as GraphicsMagick's gm decodes it (first frame), or nothing when
// gm cannot read it. magick forces the format as the decoder under test does.
inline std::optional<Reference> DecodeWithGm(const std::filesystem::path& path,
                                             const std::string& magick) {
    const std::string cmd = "MAGICK_CONFIGURE_PATH='" PELORIN_MAGICK_CONFIG_DIR "' gm convert '" +
                            magick + ":" + path.string() + "[0]' -depth 8 PPM:- 2>/dev/null";
    const std::optional<Bytes> out = RunForOutput(cmd);
    if (!out)
        return std::nullopt;
    const Bytes& d = *out;
    Reference ref;
    unsigned maxval = 0;
    int consumed = 0;
    if (std::sscanf(reinterpret_cast<const char*>(d.data()), "P6 %u %u %u%n", &ref.width,
                    &ref.height, &maxval, &consumed) != 3 ||
        maxval != 255)
        return std::nullopt;
    const size_t start = size_t(consumed) + 1;
    if (d.size() < start + size_t{ref.width} * ref.height * 3)
        return std::nullopt;
    for (size_t i = 0; i < size_t{ref.width} * ref.height; ++i) {
        const uint8_t* q = d.data() + start + 3 * i;
        ref.colours.push_back((uint32_t{q[0]} << 16) | (q[1] << 8) | q[2]);
    }
    return ref;
}

// Largest channel difference between the decoded picture and the reference.
inline int MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size())
        return 999;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d = int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255);
            worst = std::max(worst, d < 0 ? -d : d);
        }
    return worst;
}

}  // namespace pelorin::test::readers
