#pragma once
// Depth map files for the tests: grey PNG through libpng, 16-bit PGM by hand.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DepthMap.h"

namespace pelorin::depth::test {

// A chunk written between the header and the pixels: name and contents.
struct PngChunk {
    std::string name;
    std::vector<uint8_t> data;
};

// A grey PNG of the map's levels: 16 bits as they are, 8 bits as levels /
// kLevelsPerGrey. colourType: PNG_COLOR_TYPE_GRAY or PNG_COLOR_TYPE_GRAY_ALPHA.
inline bool WriteGreyPng(const std::string& path, const DepthMap& map, int bitDepth,
                         int colourType = PNG_COLOR_TYPE_GRAY,
                         const std::vector<PngChunk>& chunks = {}) {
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
    png_set_IHDR(png, info, map.width, map.height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (const PngChunk& chunk : chunks)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>(chunk.name.c_str()),
                        chunk.data.data(), chunk.data.size());
    const size_t bytes = bitDepth / 8;
    const size_t samples = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> row(size_t{map.width} * bytes * samples);
    for (uint32_t y = 0; y < map.height; ++y) {
        for (uint32_t x = 0; x < map.width; ++x) {
            const uint16_t v = map.Row(y)[x];
            png_byte* p = row.data() + size_t{x} * bytes * samples;
            if (bytes == 2) {
                p[0] = static_cast<png_byte>(v >> 8);
                p[1] = static_cast<png_byte>(v);
            } else {
                p[0] = static_cast<png_byte>(v / kLevelsPerGrey);
            }
            if (samples == 2)  // half transparent: the alpha is dropped
                std::fill(p + bytes, p + 2 * bytes, png_byte{0x80});
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

inline bool WritePng16(const std::string& path, const DepthMap& map,
                       int colourType = PNG_COLOR_TYPE_GRAY) {
    return WriteGreyPng(path, map, 16, colourType);
}

// A zTXt chunk whose text is inflatedBytes zero bytes, compressed in pieces so
// that nothing of that size is ever held here.
inline PngChunk CompressedTextBomb(size_t inflatedBytes) {
    PngChunk chunk{"zTXt", {'b', 'o', 'm', 'b', 0, 0}};  // keyword, separator, method
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> zeros(1 << 20, 0), out(1 << 16);
    for (size_t left = inflatedBytes; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const size_t piece = std::min(left, zeros.size());
            z.next_in = zeros.data();
            z.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_NO_FLUSH);
        chunk.data.insert(chunk.data.end(), out.data(), z.next_out);
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = deflate(&z, Z_FINISH);
        chunk.data.insert(chunk.data.end(), out.data(), z.next_out);
    }
    deflateEnd(&z);
    return chunk;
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
