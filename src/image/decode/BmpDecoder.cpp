// BMP reader: OS/2 1.x core headers, OS/2 2.x and Windows info headers up to
// version 5; 1, 2, 4, 8, 16, 24 and 32 bits; RLE8, RLE4 and bit fields;
// bottom-up and top-down rows.
//
// Our own reader: the rules of the format (palette counts, strides, row order,
// where the masks live) decide exactly which palette and depth the container
// gets, and the format is small enough to check every field against the file.
//
// The container holds 1, 8 and 24 bits: 1 and 8 bits stay as they are, 2 and
// 4 bits widen to 8-bit indices with the file's palette, 16 and 32 bits become
// 24-bit colour. A file that promises more than it holds or runs its
// compressed data outside the picture is refused; pixels that index past the
// palette show black.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "DecodeCommon.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

constexpr size_t kFileHeaderSize = 14;

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

struct Header {
    uint32_t headerSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
    uint32_t masks[3] = {};  // red, green, blue
    size_t paletteOffset = 0;
    size_t paletteEntryBytes = 4;
    size_t pixelOffset = 0;
};

bool IsWindowsHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The picture's size and planes as the info header states them, before any check.
struct StatedSize {
    int64_t width = 0, height = 0;
    uint16_t planes = 0;
};

// The info header's fields after the 14-byte file header (size holds at
// least its first 12 bytes); false for a header size or OS/2 2.x
// compression the reader does not know, or a header longer than the file.
bool ReadInfoHeader(const uint8_t* d, size_t size, Header& h, StatedSize& stated) {
    h.headerSize = Le32(d + 14);
    const uint8_t* info = d + kFileHeaderSize;
    if (h.headerSize == 12) {  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
        stated.width = Le16(info + 4);
        stated.height = Le16(info + 6);
        stated.planes = Le16(info + 8);
        h.bitCount = Le16(info + 10);
        h.paletteEntryBytes = 3;
        return true;
    }
    // OS/2 2.x headers may stop after any field (16 to 64 bytes); the
    // missing fields are zero. Windows headers have fixed sizes.
    const bool windows = IsWindowsHeaderSize(h.headerSize);
    if (!windows && (h.headerSize < 16 || h.headerSize > 64))
        return false;
    if (size < kFileHeaderSize + h.headerSize)
        return false;
    uint8_t full[124] = {};
    std::memcpy(full, info, h.headerSize);
    stated.width = static_cast<int32_t>(Le32(full + 4));
    stated.height = static_cast<int32_t>(Le32(full + 8));
    stated.planes = Le16(full + 12);
    h.bitCount = Le16(full + 14);
    h.compression = Le32(full + 16);
    h.sizeImage = Le32(full + 20);
    h.clrUsed = Le32(full + 32);
    // OS/2 2.x uses 3 for Huffman 1D and 4 for RLE24: not supported.
    if (!windows && h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4)
        return false;
    if (h.headerSize >= 52) {
        for (int i = 0; i < 3; ++i)
            h.masks[i] = Le32(full + 40 + 4 * i);
    }
    return true;
}

// One plane, a width above 0 and a height other than 0 (negative: top-down
// rows), within what the container holds.
bool TakeSize(const StatedSize& stated, Header& h) {
    if (stated.planes != 1 || stated.width <= 0 || stated.height == 0)
        return false;
    h.topDown = stated.height < 0;
    h.width = static_cast<uint32_t>(stated.width);
    h.height = static_cast<uint32_t>(h.topDown ? -stated.height : stated.height);
    return WithinContainerLimits(h.width, h.height);
}

// A depth the reader decodes, with a compression that goes with it (run
// lengths only bottom-up, as the format defines them).
bool IsSupportedEncoding(const Header& h) {
    switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    switch (h.compression) {
        case kRgb:
            return true;
        case kRle8:
            return h.bitCount == 8 && !h.topDown;
        case kRle4:
            return h.bitCount == 4 && !h.topDown;
        case kBitFields:
        case kAlphaBitFields:
            return h.bitCount == 16 || h.bitCount == 32;
        default:
            return false;  // embedded JPEG/PNG and unknown methods
    }
}

// The colour masks of 16- and 32-bit pictures (after a 40-byte info header
// when the file gives them, else the format's defaults) and where the
// palette starts; false when the masks lie past the end of the file.
bool PlaceMasksAndPalette(const uint8_t* d, size_t size, Header& h) {
    h.paletteOffset = kFileHeaderSize + h.headerSize;
    const bool bitFields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (bitFields && h.headerSize < 52) {
        // An info header of 40 bytes is followed by the masks.
        const size_t maskCount = h.compression == kAlphaBitFields ? 4 : 3;
        if (h.paletteOffset + 4 * maskCount > size)
            return false;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = Le32(d + h.paletteOffset + 4 * i);
        h.paletteOffset += 4 * maskCount;
    }
    if (!bitFields) {
        if (h.bitCount == 16) {
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        } else if (h.bitCount == 32) {
            h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
        }
    }
    return true;
}

// Reads and checks the headers; false for anything the reader cannot decode
// or that does not fit the file.
bool ReadHeader(const uint8_t* d, size_t size, Header& h) {
    if (size < kFileHeaderSize + 12)
        return false;
    StatedSize stated;
    if (!ReadInfoHeader(d, size, h, stated) || !TakeSize(stated, h) || !IsSupportedEncoding(h) ||
        !PlaceMasksAndPalette(d, size, h))
        return false;
    h.pixelOffset = Le32(d + 10);
    if (h.pixelOffset < h.paletteOffset || h.pixelOffset >= size)
        return false;
    // The pixel data may not be announced larger than the file holds.
    if (h.sizeImage > size - h.pixelOffset)
        return false;
    return true;
}

// The colour table of a 1- to 8-bit picture: the declared number of entries,
// at most 2^bits of them used; a declaration larger than that must still
// describe a table the file holds. Without a declaration the table fills the
// room before the pixels, up to 2^bits entries (OS/2 1.x files have no
// count and may store a short table).
bool ReadPalette(const uint8_t* d, size_t size, const Header& h, std::vector<uint32_t>& palette) {
    const uint32_t full = 1u << h.bitCount;
    uint64_t declared = h.clrUsed;
    if (declared == 0)
        declared =
            std::min<uint64_t>(full, (h.pixelOffset - h.paletteOffset) / h.paletteEntryBytes);
    if (declared == 0 || h.paletteOffset + declared * h.paletteEntryBytes > size)
        return false;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(declared, full));
    // The pixels may not start inside the table.
    if (h.paletteOffset + uint64_t{count} * h.paletteEntryBytes > h.pixelOffset)
        return false;
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + h.paletteOffset + i * h.paletteEntryBytes;
        palette[i] = Rgb(e[2], e[1], e[0]);
    }
    return true;
}

// One colour channel described by a bit mask, scaled to the nearest 8-bit
// value so that a full channel is 255 whatever its width (31 of 5 bits is
// 255, 16 is 132; 1023 of 10 bits is 255).
class Channel {
  public:
    bool Init(uint32_t mask) {
        if (mask == 0)
            return false;
        m_shift = static_cast<unsigned>(std::countr_zero(mask));
        m_max = mask >> m_shift;
        if ((m_max & (m_max + 1)) != 0)
            return false;  // not contiguous
        m_mask = mask;
        m_small = m_max <= 255;
        if (m_small) {
            for (uint32_t v = 0; v <= m_max; ++v)
                m_table[v] = Scale(v);
        }
        return true;
    }
    uint8_t operator()(uint32_t pixel) const {
        const uint32_t v = (pixel & m_mask) >> m_shift;
        return m_small ? m_table[v] : Scale(v);
    }

  private:
    uint8_t Scale(uint32_t v) const {
        return static_cast<uint8_t>((uint64_t{v} * 255 + m_max / 2) / m_max);
    }

    uint32_t m_mask = 0;
    unsigned m_shift = 0;
    uint32_t m_max = 1;
    bool m_small = true;
    std::array<uint8_t, 256> m_table{};
};

// Rows in file order (bottom-up unless top-down) to the container's row.
uint32_t TargetRow(const Header& h, uint32_t fileRow) {
    return h.topDown ? fileRow : h.height - 1 - fileRow;
}

bool DecodeUncompressed(const uint8_t* d, size_t size, const Header& h, CStdImage& out) {
    const uint64_t stride = (uint64_t{h.width} * h.bitCount + 31) / 32 * 4;
    const uint64_t lastRow = (uint64_t{h.width} * h.bitCount + 7) / 8;
    // The last row may go without its padding; anything shorter is truncated.
    if (h.pixelOffset + stride * (h.height - 1) + lastRow > size)
        return false;

    const uint32_t width = h.width;
    Channel red, green, blue;
    if (h.bitCount == 16 || (h.bitCount == 32 && h.compression != kRgb)) {
        if (!red.Init(h.masks[0]) || !green.Init(h.masks[1]) || !blue.Init(h.masks[2]))
            return false;
        if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2]))
            return false;
    }
    for (uint32_t r = 0; r < h.height; ++r) {
        const uint8_t* src = d + h.pixelOffset + stride * r;
        uint8_t* dst = out.Row(TargetRow(h, r));
        switch (h.bitCount) {
            case 1:
            case 8:
            case 24:
                std::memcpy(dst, src, lastRow);
                break;
            case 2:
                for (uint32_t x = 0; x < width; ++x)
                    dst[x] = static_cast<uint8_t>((src[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                break;
            case 4:
                for (uint32_t x = 0; x < width; ++x)
                    dst[x] = static_cast<uint8_t>((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                break;
            case 16:
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t px = Le16(src + 2 * x);
                    dst[3 * x] = blue(px);
                    dst[3 * x + 1] = green(px);
                    dst[3 * x + 2] = red(px);
                }
                break;
            case 32:
                if (h.compression == kRgb) {
                    for (uint32_t x = 0; x < width; ++x) {
                        dst[3 * x] = src[4 * x];
                        dst[3 * x + 1] = src[4 * x + 1];
                        dst[3 * x + 2] = src[4 * x + 2];
                    }
                } else {
                    for (uint32_t x = 0; x < width; ++x) {
                        const uint32_t px = Le32(src + 4 * x);
                        dst[3 * x] = blue(px);
                        dst[3 * x + 1] = green(px);
                        dst[3 * x + 2] = red(px);
                    }
                }
                break;
        }
    }
    return true;
}

// RLE8 and RLE4: runs, absolute runs (padded to 16 bits), end of line, end of
// bitmap and position deltas. Pixels the data never reach keep index 0. The
// data must end (end-of-bitmap, or every row done) before the file does, and
// may not place a pixel outside the picture.
bool DecodeRle(const uint8_t* d, size_t size, const Header& h, CStdImage& out) {
    const bool four = h.compression == kRle4;
    const uint32_t width = h.width, height = h.height;
    for (uint32_t y = 0; y < height; ++y)
        std::memset(out.Row(y), 0, out.GetRowStride());
    const size_t end = h.sizeImage ? h.pixelOffset + h.sizeImage : size;
    size_t pos = h.pixelOffset;
    uint32_t x = 0, y = 0;  // y counts from the bottom row
    while (true) {
        if (y >= height)
            return true;  // every row done; trailing codes ignored
        if (pos + 2 > end)
            return false;
        const uint8_t count = d[pos], code = d[pos + 1];
        pos += 2;
        uint8_t* row = out.Row(height - 1 - y);
        if (count > 0) {
            if (x + count > width)
                return false;
            if (four) {
                for (uint32_t i = 0; i < count; ++i)
                    row[x + i] = (i & 1) ? (code & 15) : (code >> 4);
            } else {
                std::memset(row + x, code, count);
            }
            x += count;
            continue;
        }
        switch (code) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:
                return true;  // end of bitmap
            case 2: {         // move right and up
                if (pos + 2 > end)
                    return false;
                x += d[pos];
                y += d[pos + 1];
                pos += 2;
                if (x > width || y > height || (y == height && x > 0))
                    return false;
                break;
            }
            default: {  // absolute run of `code` pixels
                const size_t bytes = four ? (code + 1u) / 2 : code;
                if (pos + bytes > end || x + code > width)
                    return false;
                for (uint32_t i = 0; i < code; ++i)
                    row[x + i] = four ? ((i & 1) ? (d[pos + i / 2] & 15) : (d[pos + i / 2] >> 4))
                                      : d[pos + i];
                x += code;
                pos += (bytes + 1) & ~size_t{1};
                break;
            }
        }
    }
}

}  // namespace

bool ReadBmpSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    Header h;
    std::vector<uint32_t> palette;
    if (!data || !ReadHeader(data, size, h) ||
        (h.bitCount <= 8 && !ReadPalette(data, size, h, palette)))
        return false;
    width = h.width;
    height = h.height;
    return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, CStdImage& image) {
    Header h;
    if (!data || !ReadHeader(data, size, h))
        return false;
    const bool indexed = h.bitCount <= 8;
    std::vector<uint32_t> palette;
    if (indexed && !ReadPalette(data, size, h, palette))
        return false;

    const uint16_t depth = h.bitCount == 1 ? 1 : indexed ? 8 : 24;
    CStdImage decoded;
    if (!decoded.AllocUninitialised(h.width, h.height, depth))
        return false;
    const bool ok = h.compression == kRle8 || h.compression == kRle4
                        ? DecodeRle(data, size, h, decoded)
                        : DecodeUncompressed(data, size, h, decoded);
    if (!ok)
        return false;
    if (indexed) {
        // Pixels that index past the palette show black, as in the other formats.
        decoded.SetPalette(std::move(palette));
        CoverUsedIndices(decoded);
    }
    // The container's row padding is part of its pixels (it is written out
    // as is): keep it zero whatever the file held there.
    const size_t used = (size_t{h.width} * depth + 7) / 8;
    for (uint32_t y = 0; y < h.height; ++y)
        std::memset(decoded.Row(y) + used, 0, decoded.GetRowStride() - used);
    if (depth == 1 && h.width % 8) {
        const uint8_t keep = static_cast<uint8_t>(0xFF00u >> (h.width % 8));
        for (uint32_t y = 0; y < h.height; ++y)
            decoded.Row(y)[used - 1] &= keep;
    }
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
