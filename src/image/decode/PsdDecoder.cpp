// Photoshop (PSD, and its large-document form PSB) reader: the merged
// composite picture at the end of the file, never the layers. 1-bit bitmap,
// 8 and 16-bit grey, indexed, RGB, CMYK and duotone; raw or PackBits rows.
// Alpha and other extra channels are ignored.
//
// Our own reader because Debian's GraphicsMagick has none. The composite is a
// simple planar layout; every offset and row count below is checked against
// the file before it is used, and the picture is allocated only once the file
// has been shown to hold enough data for it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ByteReader.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

enum ColourMode : uint16_t {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
};
enum Compression : uint16_t { kRaw = 0, kPackBits = 1 };

// Resource holding the number of colours an indexed picture really uses.
constexpr uint16_t kIndexedColourCountResource = 0x0416;

struct PsdHeader {
    bool large = false;  // PSB: 8-byte section and 4-byte row-count fields
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};

// Channels the composite is built from: 1 (grey-like), 3 (RGB) or 4 (CMYK).
int ChannelsUsed(uint16_t mode) {
    switch (mode) {
        case kRgb:
            return 3;
        case kCmyk:
            return 4;
        default:
            return 1;
    }
}

bool ReadHeader(ByteReader& r, PsdHeader& h) {
    const uint8_t* sig = r.Take(4);
    if (!sig || std::memcmp(sig, "8BPS", 4) != 0)
        return false;
    const uint16_t version = r.Be16();
    if (version != 1 && version != 2)
        return false;
    h.large = version == 2;
    r.Skip(6);
    h.channels = r.Be16();
    h.height = r.Be32();
    h.width = r.Be32();
    h.depth = r.Be16();
    h.mode = r.Be16();
    if (!r.ok() || h.channels < 1 || h.channels > 56)
        return false;
    switch (h.mode) {
        case kBitmap:
            if (h.depth != 1)
                return false;
            break;
        case kGrey:
        case kIndexed:
        case kRgb:
        case kCmyk:
        case kMultichannel:
        case kDuotone:
            if (h.depth != 8 && !(h.depth == 16 && h.mode != kIndexed))
                return false;
            break;
        default:
            return false;  // Lab and anything unknown
    }
    return h.channels >= ChannelsUsed(h.mode) && WithinContainerLimits(h.width, h.height);
}

// The number of colours an indexed file declares in its image resources
// (0 when it declares none). Resources are "8BIM", id, padded Pascal name,
// 4-byte size, data padded to an even length.
uint32_t DeclaredColourCount(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    while (r.remaining() >= 12) {
        const uint8_t* sig = r.Take(4);
        if (std::memcmp(sig, "8BIM", 4) != 0)
            return 0;
        const uint16_t id = r.Be16();
        const uint8_t nameLength = r.U8();
        r.Skip(nameLength | 1u);  // length byte + name, padded to even
        const uint32_t length = r.Be32();
        const uint8_t* body = r.Take(length);
        if (!body)
            return 0;
        if (id == kIndexedColourCountResource && length >= 2)
            return Be16(body);
        r.Skip(length & 1u);
    }
    return 0;
}

// Decodes one PackBits row into exactly rowBytes bytes. Runs reaching beyond
// the row are cut at its end (some writers emit them); a row that ends early
// leaves the rest zero.
void UnpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t rowBytes) {
    size_t i = 0;
    size_t o = 0;
    while (i < inSize && o < rowBytes) {
        const int n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            size_t count = std::min<size_t>(static_cast<size_t>(n) + 1, inSize - i);
            count = std::min(count, rowBytes - o);
            std::memcpy(out + o, in + i, count);
            i += static_cast<size_t>(n) + 1;
            o += count;
        } else if (n != -128) {
            if (i >= inSize)
                break;
            const size_t count = std::min<size_t>(static_cast<size_t>(1 - n), rowBytes - o);
            std::memset(out + o, in[i++], count);
            o += count;
        }
    }
    if (o < rowBytes)
        std::memset(out + o, 0, rowBytes - o);
}

// Gives the rows of each channel of the composite, raw or PackBits coded.
class ChannelRows {
  public:
    bool Init(ByteReader& r, const PsdHeader& h) {
        m_rowBytes = (uint64_t{h.width} * h.depth + 7) / 8;
        m_height = h.height;
        const uint16_t compression = r.Be16();
        if (!r.ok())
            return false;
        const uint64_t usedRows = static_cast<uint64_t>(ChannelsUsed(h.mode)) * h.height;
        if (compression == kRaw) {
            m_raw = r.here();
            return usedRows * m_rowBytes <= r.remaining();
        }
        if (compression != kPackBits)
            return false;  // ZIP forms are not written for the composite
        // A table of byte counts, one per row of every channel, then the rows.
        const uint64_t allRows = uint64_t{h.channels} * h.height;
        const unsigned countBytes = h.large ? 4 : 2;
        const uint8_t* table = r.Take(allRows * countBytes);
        if (!table)
            return false;
        m_offsets.resize(usedRows + 1);
        uint64_t offset = r.pos();
        for (uint64_t i = 0; i < usedRows; ++i) {
            const uint8_t* p = table + i * countBytes;
            const uint32_t count = h.large ? Be32(p) : Be16(p);
            m_offsets[i] = offset;
            offset += count;
        }
        m_offsets[usedRows] = offset;
        if (offset > r.size())
            return false;
        // PackBits turns at most 2 bytes into 128: data much smaller than that
        // cannot be the picture its header describes.
        const uint64_t coded = offset - r.pos();
        if (coded * 64 + usedRows < usedRows * m_rowBytes)
            return false;
        m_data = r.here() - r.pos();
        m_buffer.resize(static_cast<size_t>(m_rowBytes) * 4);
        return true;
    }

    // Row y of channel c (c below ChannelsUsed); slot picks a scratch buffer
    // so that up to four channel rows can be held at once.
    const uint8_t* Row(int c, uint32_t y, int slot) {
        const uint64_t index = uint64_t(c) * m_height + y;
        if (m_raw)
            return m_raw + index * m_rowBytes;
        uint8_t* out = m_buffer.data() + slot * m_rowBytes;
        UnpackBits(m_data + m_offsets[index], m_offsets[index + 1] - m_offsets[index], out,
                   m_rowBytes);
        return out;
    }

  private:
    uint64_t m_rowBytes = 0;
    uint32_t m_height = 0;
    const uint8_t* m_raw = nullptr;
    const uint8_t* m_data = nullptr;
    std::vector<uint64_t> m_offsets;
    std::vector<uint8_t> m_buffer;
};

// Sample x of a channel row as 8 bits; 16-bit samples are big-endian and
// rounded to the nearest 8-bit level.
inline uint8_t Sample(const uint8_t* row, size_t x, uint16_t depth) {
    if (depth == 8)
        return row[x];
    const unsigned v = Be16(row + 2 * x);
    return static_cast<uint8_t>((v + 128) / 257);
}

// The indexed picture's colours: 256 reds, 256 greens, 256 blues in the mode
// data, of which the resources declare how many are used (all 256 when they
// do not say). False when the mode data is too short for them.
bool ReadIndexedPalette(const uint8_t* modeData, uint32_t modeDataLength, const uint8_t* resources,
                        uint32_t resourcesLength, std::vector<uint32_t>& palette) {
    if (modeDataLength < 768)
        return false;
    uint32_t count = DeclaredColourCount(resources, resourcesLength);
    if (count == 0 || count > 256)
        count = 256;
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        palette[i] = (static_cast<uint32_t>(modeData[i]) << 16) | (modeData[256 + i] << 8) |
                     modeData[512 + i];
    return true;
}

// Row y of the composite in the container's form: the bitmap's bits as they
// are, RGB and CMYK as 24-bit colour, any other mode's first channel as 8 bits.
void ComposeRow(const PsdHeader& h, ChannelRows& rows, uint32_t y, uint8_t* out) {
    const size_t width = h.width;
    switch (h.mode) {
        case kBitmap:
            // Set bits are black in the file; the palette says so.
            std::memcpy(out, rows.Row(0, y, 0), (width + 7) / 8);
            break;
        case kRgb: {
            const uint8_t* red = rows.Row(0, y, 0);
            const uint8_t* green = rows.Row(1, y, 1);
            const uint8_t* blue = rows.Row(2, y, 2);
            for (size_t x = 0; x < width; ++x) {
                out[3 * x] = Sample(blue, x, h.depth);
                out[3 * x + 1] = Sample(green, x, h.depth);
                out[3 * x + 2] = Sample(red, x, h.depth);
            }
            break;
        }
        case kCmyk: {
            // Stored inverted (255 = no ink). Without a colour profile each
            // channel is scaled by the black one: R = (255 - C)(255 - K) / 255.
            const uint8_t* cyan = rows.Row(0, y, 0);
            const uint8_t* magenta = rows.Row(1, y, 1);
            const uint8_t* yellow = rows.Row(2, y, 2);
            const uint8_t* black = rows.Row(3, y, 3);
            for (size_t x = 0; x < width; ++x) {
                const unsigned k = Sample(black, x, h.depth);
                out[3 * x] = static_cast<uint8_t>((Sample(yellow, x, h.depth) * k + 127) / 255);
                out[3 * x + 1] =
                    static_cast<uint8_t>((Sample(magenta, x, h.depth) * k + 127) / 255);
                out[3 * x + 2] = static_cast<uint8_t>((Sample(cyan, x, h.depth) * k + 127) / 255);
            }
            break;
        }
        default: {
            // Grey, indexed, duotone and multichannel: the first channel.
            const uint8_t* channel = rows.Row(0, y, 0);
            for (size_t x = 0; x < width; ++x)
                out[x] = Sample(channel, x, h.depth);
            break;
        }
    }
}

}  // namespace

bool ReadPsdSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (!data)
        return false;
    ByteReader r(data, size);
    PsdHeader h;
    if (!ReadHeader(r, h))
        return false;
    width = h.width;
    height = h.height;
    return true;
}

bool DecodePsd(const uint8_t* data, size_t size, CStdImage& image) {
    if (!data)
        return false;
    ByteReader r(data, size);
    PsdHeader h;
    if (!ReadHeader(r, h))
        return false;

    const uint32_t modeDataLength = r.Be32();
    const uint8_t* modeData = r.Take(modeDataLength);
    const uint32_t resourcesLength = r.Be32();
    const uint8_t* resources = r.Take(resourcesLength);
    const uint64_t layersLength = h.large ? r.Be64() : r.Be32();
    r.Skip(layersLength);
    if (!r.ok())
        return false;

    std::vector<uint32_t> palette;
    if (h.mode == kIndexed &&
        !ReadIndexedPalette(modeData, modeDataLength, resources, resourcesLength, palette))
        return false;

    ChannelRows rows;
    if (!rows.Init(r, h))
        return false;

    const uint16_t bits = h.mode == kBitmap ? 1 : (h.mode == kRgb || h.mode == kCmyk) ? 24 : 8;
    CStdImage decoded;
    if (!decoded.AllocUninitialised(h.width, h.height, bits))
        return false;
    const size_t width = h.width;
    for (uint32_t y = 0; y < h.height; ++y)
        ComposeRow(h, rows, y, decoded.Row(y));
    if (h.mode == kBitmap) {
        decoded.SetPalette({0xFFFFFFu, 0x000000u});
    } else if (h.mode == kIndexed) {
        // Indices beyond the declared colours still need an entry to show.
        uint8_t maxIndex = 0;
        for (uint32_t y = 0; y < h.height; ++y)
            for (size_t x = 0; x < width; ++x)
                maxIndex = std::max(maxIndex, decoded.Row(y)[x]);
        if (maxIndex >= palette.size())
            palette.resize(maxIndex + 1u, 0);
        decoded.SetPalette(std::move(palette));
    }
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
