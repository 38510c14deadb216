#pragma once
// Depth map files for the tests: 16-bit PNG through libpng, 16-bit PGM by hand.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DepthMap.h"

namespace pelorin::depth::test {

// colourType: PNG_COLOR_TYPE_GRAY or PNG_COLOR_TYPE_GRAY_ALPHA.
inline bool WritePng16(const std::string& path, const DepthMap& map,
                       int colourType = PNG_COLOR_TYPE_GRAY) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, map.width, map.height, 16, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int samples = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> row(size_t{map.width} * 2 * samples);
    for (uint32_t y = 0; y < map.height; ++y) {
        for (uint32_t x = 0; x < map.width; ++x) {
            const uint16_t v = map.Row(y)[x];
            png_byte* p = row.data() + size_t{x} * 2 * samples;
            p[0] = static_cast<png_byte>(v >> 8);
            p[1] = static_cast<png_byte>(v);
            if (samples == 2)
                p[2] = p[3] = 0x80;  // half transparent: the alpha is dropped
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Levels written as maxValue-scaled samples (big-endian, as PGM stores them).
inline bool WritePgm16(const std::string& path, const std::vector<uint16_t>& samples,
                       uint32_t width, uint32_t height, uint32_t maxValue) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n# depth\n" << width << " " << height << "\n" << maxValue << "\n";
    for (uint16_t v : samples) {
        out.put(static_cast<char>(v >> 8));
        out.put(static_cast<char>(v & 0xFF));
    }
    return static_cast<bool>(out);
}

}  // namespace pelorin::depth::test
