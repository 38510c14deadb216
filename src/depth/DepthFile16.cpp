// libpng reports errors by long-jumping back to the setjmp in ReadPng16; what
// owns memory there is reached through pointers set before the jump point, so
// nothing is skipped or leaked by the jump.
#include "DepthFile16.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "StdImage.h"
#include "decode/PngMemoryRead.h"

namespace pelorin::depth {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool FitsBudget(uint64_t width, uint64_t height) {
    return CStdImage::FitsMemoryBudget(width, height, 16);
}

// --- PNG ---

SixteenBitRead ReadPng16(const uint8_t* data, size_t size, DepthMap& map) {
    decode::PngMemoryRead read(data, size);
    if (!read.Ready())
        return SixteenBitRead::Refused;
    png_structp png = read.Png();
    png_infop info = read.Info();
    // What is filled after the jump point lives on the heap, reached through
    // a pointer set before it, so a jump back finds it intact and frees it.
    struct Output {
        DepthMap map;
        std::vector<png_bytep> rows;
    };
    const auto job = std::make_unique<Output>();
    if (setjmp(png_jmpbuf(png)))
        return SixteenBitRead::Refused;
    read.ReadInfo();
    if (png_get_bit_depth(png, info) != 16)
        return SixteenBitRead::NotSixteenBit;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!FitsBudget(width, height) || !read.RowsCanFit())
        return SixteenBitRead::Refused;
    const int colourType = png_get_color_type(png, info);
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    if (colourType & PNG_COLOR_MASK_COLOR)
        png_set_rgb_to_gray_fixed(png, 1, -1, -1);  // luma, as for 8-bit maps
    png_set_swap(png);                              // samples in the host's order
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 2)
        return SixteenBitRead::Refused;
    DepthMap& out = job->map;
    out.width = width;
    out.height = height;
    out.sourceBits = 16;
    out.levels.resize(size_t{width} * height);
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = reinterpret_cast<png_bytep>(out.Row(y));
    png_read_image(png, job->rows.data());
    png_read_end(png, nullptr);
    map = std::move(out);
    return SixteenBitRead::Read;
}

// --- PGM (P5) ---

class PnmHeader {
  public:
    PnmHeader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next decimal number, after white space and # comments.
    bool Number(uint32_t& value) {
        SkipSpace();
        if (m_pos >= m_size || m_data[m_pos] < '0' || m_data[m_pos] > '9')
            return false;
        uint64_t v = 0;
        while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            v = v * 10 + (m_data[m_pos++] - '0');
            if (v > 0xFFFFFFFFu)
                return false;
        }
        value = static_cast<uint32_t>(v);
        return true;
    }
    // One white-space byte ends the header; the samples follow.
    bool EndOfHeader() {
        if (m_pos >= m_size || !IsSpace(m_data[m_pos]))
            return false;
        ++m_pos;
        return true;
    }
    size_t Position() const { return m_pos; }

  private:
    static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void SkipSpace() {
        while (m_pos < m_size) {
            if (IsSpace(m_data[m_pos])) {
                ++m_pos;
            } else if (m_data[m_pos] == '#') {
                while (m_pos < m_size && m_data[m_pos] != '\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 2;  // after "P5"
};

SixteenBitRead ReadPgm16(const uint8_t* data, size_t size, DepthMap& map) {
    PnmHeader header(data, size);
    uint32_t width = 0, height = 0, maxValue = 0;
    if (!header.Number(width) || !header.Number(height) || !header.Number(maxValue))
        return SixteenBitRead::NotSixteenBit;  // the picture loader says what is wrong
    if (maxValue <= 255)
        return SixteenBitRead::NotSixteenBit;
    if (maxValue > 65535 || !header.EndOfHeader() || !FitsBudget(width, height))
        return SixteenBitRead::Refused;
    const uint64_t samples = uint64_t{width} * height;
    if (samples * 2 > size - header.Position())
        return SixteenBitRead::Refused;
    DepthMap out;
    out.width = width;
    out.height = height;
    out.sourceBits = 16;
    out.levels.resize(samples);
    const uint8_t* p = data + header.Position();
    for (uint64_t i = 0; i < samples; ++i, p += 2) {
        const uint32_t v = std::min<uint32_t>((uint32_t{p[0]} << 8) | p[1], maxValue);
        out.levels[i] = static_cast<uint16_t>((uint64_t{v} * kMaxLevel + maxValue / 2) / maxValue);
    }
    map = std::move(out);
    return SixteenBitRead::Read;
}

}  // namespace

SixteenBitRead ReadSixteenBitDepth(const uint8_t* data, size_t size, DepthMap& map) {
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return ReadPng16(data, size, map);
    if (size >= 3 && data[0] == 'P' && data[1] == '5')
        return ReadPgm16(data, size, map);
    return SixteenBitRead::NotSixteenBit;
}

}  // namespace pelorin::depth
