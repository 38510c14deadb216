// Truevision TGA reader: image types 1, 2, 3 (uncompressed colour-mapped, true
// colour, grey) and 9, 10, 11 (their run-length forms), 8/15/16/24/32 bits,
// either origin and either horizontal direction.
//
// Our own reader rather than GraphicsMagick's: its row order disagrees with
// other writers on some files, and the format is small enough to parse exactly.
// TGA has no signature; LooksLikeTga judges the header's consistency and the
// "TRUEVISION-XFILE" footer of version 2 files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ByteReader.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr size_t kFooterSize = 26;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // followed by a NUL

enum class Kind { Mapped, TrueColour, Grey };

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t cmapType = 0;
    uint8_t imageType = 0;
    uint16_t cmapFirst = 0;
    uint16_t cmapLength = 0;
    uint8_t cmapDepth = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;

    Kind kind() const {
        switch (imageType & 7) {
            case 1:
                return Kind::Mapped;
            case 2:
                return Kind::TrueColour;
            default:
                return Kind::Grey;
        }
    }
    bool rle() const { return imageType >= 9; }
    bool topDown() const { return descriptor & 0x20; }
    bool rightToLeft() const { return descriptor & 0x10; }
    size_t pixelBytes() const { return (pixelDepth + 7) / 8; }
    size_t cmapEntryBytes() const { return (cmapDepth + 7) / 8; }
    // Bytes between the header and the pixel data: image ID and colour map.
    uint64_t prefixBytes() const {
        return idLength + (cmapType == 1 ? uint64_t{cmapLength} * cmapEntryBytes() : 0);
    }
};

TgaHeader ReadHeader(const uint8_t* d) {
    TgaHeader h;
    h.idLength = d[0];
    h.cmapType = d[1];
    h.imageType = d[2];
    h.cmapFirst = Le16(d + 3);
    h.cmapLength = Le16(d + 5);
    h.cmapDepth = d[7];
    h.width = Le16(d + 12);
    h.height = Le16(d + 14);
    h.pixelDepth = d[16];
    h.descriptor = d[17];
    return h;
}

bool ValidMapDepth(uint8_t depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// What the reader can decode. Colour map fields must agree with the type: a
// colour-mapped picture needs a map; a true-colour or grey one may carry an
// (ignored) map, but then its fields must describe a real one.
bool Decodable(const TgaHeader& h) {
    const uint8_t t = h.imageType;
    if (t != 1 && t != 2 && t != 3 && t != 9 && t != 10 && t != 11)
        return false;
    if (h.width == 0 || h.height == 0)
        return false;
    if (h.cmapType > 1)
        return false;
    if (h.cmapType == 1 && (h.cmapLength == 0 || !ValidMapDepth(h.cmapDepth)))
        return false;
    switch (h.kind()) {
        case Kind::Mapped:
            return h.cmapType == 1 && (h.pixelDepth == 8 || h.pixelDepth == 16);
        case Kind::TrueColour:
            return h.pixelDepth == 15 || h.pixelDepth == 16 || h.pixelDepth == 24 ||
                   h.pixelDepth == 32;
        case Kind::Grey:
            // 16-bit grey is grey plus an alpha byte.
            return h.pixelDepth == 8 || h.pixelDepth == 16;
    }
    return false;
}

bool HasFooter(const uint8_t* data, size_t size) {
    if (size < kHeaderSize + kFooterSize)
        return false;
    const uint8_t* sig = data + size - 18;
    return std::memcmp(sig, kFooterSignature, 17) == 0 && sig[17] == 0;
}

// 5-5-5 pixel (little-endian 16 bits, top bit an attribute) as 0x00RRGGBB;
// each 5-bit channel is widened so that 31 becomes 255.
uint32_t From555(uint16_t v) {
    auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
    return (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
}

// One colour map entry as 0x00RRGGBB (entries are blue, green, red[, alpha]).
uint32_t MapEntry(const uint8_t* p, size_t bytes) {
    if (bytes == 2)
        return From555(Le16(p));
    return (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
}

// Delivers the pixel data one file row at a time, raw or run-length coded.
// Run-length packets may continue from one row into the next, as the format
// allows; a row is never written beyond its end whatever a packet claims.
class PixelSource {
  public:
    PixelSource(ByteReader& reader, size_t pixelBytes, bool rle)
        : m_reader(reader), m_bytes(pixelBytes), m_rle(rle) {}

    bool ReadRow(uint8_t* out, size_t pixels) {
        if (!m_rle) {
            const uint8_t* p = m_reader.Take(uint64_t{pixels} * m_bytes);
            if (!p)
                return false;
            std::memcpy(out, p, pixels * m_bytes);
            return true;
        }
        while (pixels > 0) {
            if (m_left == 0) {
                const uint8_t head = m_reader.U8();
                if (!m_reader.ok())
                    return false;
                m_left = (head & 0x7F) + 1u;
                m_run = head & 0x80;
                if (m_run) {
                    const uint8_t* p = m_reader.Take(m_bytes);
                    if (!p)
                        return false;
                    std::memcpy(m_runPixel, p, m_bytes);
                }
            }
            const size_t n = std::min<size_t>(m_left, pixels);
            if (m_run) {
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(out + i * m_bytes, m_runPixel, m_bytes);
            } else {
                const uint8_t* p = m_reader.Take(uint64_t{n} * m_bytes);
                if (!p)
                    return false;
                std::memcpy(out, p, n * m_bytes);
            }
            out += n * m_bytes;
            pixels -= n;
            m_left -= static_cast<uint32_t>(n);
        }
        return true;
    }

  private:
    ByteReader& m_reader;
    size_t m_bytes;
    bool m_rle;
    uint32_t m_left = 0;
    bool m_run = false;
    uint8_t m_runPixel[4] = {};
};

// The smallest number of bytes the pixel data can occupy: a run-length packet
// covers at most 128 pixels. Lets a header that promises a huge picture from a
// tiny file be refused before the picture is allocated.
uint64_t MinimumDataBytes(const TgaHeader& h) {
    const uint64_t pixels = uint64_t{h.width} * h.height;
    if (!h.rle())
        return pixels * h.pixelBytes();
    return (pixels + 127) / 128 * (1 + h.pixelBytes());
}

}  // namespace

bool LooksLikeTga(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderSize)
        return false;
    const TgaHeader h = ReadHeader(data);
    if (!Decodable(h))
        return false;
    if (kHeaderSize + h.prefixBytes() > size)
        return false;
    if (HasFooter(data, size))
        return true;
    // Without the footer only the header speaks for the file: also insist on
    // the fields old writers leave clean (no map fields without a map, no
    // interleaving, alpha bits that fit in the pixel).
    if (h.cmapType == 0 && (h.cmapFirst != 0 || h.cmapLength != 0))
        return false;
    if (h.descriptor & 0xC0)
        return false;
    if ((h.descriptor & 0x0F) > h.pixelDepth)
        return false;
    return kHeaderSize + h.prefixBytes() + MinimumDataBytes(h) <= size;
}

bool ReadTgaSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (!data || size < kHeaderSize)
        return false;
    const TgaHeader h = ReadHeader(data);
    if (!Decodable(h) || !WithinContainerLimits(h.width, h.height))
        return false;
    width = h.width;
    height = h.height;
    return true;
}

bool DecodeTga(const uint8_t* data, size_t size, CStdImage& image) {
    if (!data || size < kHeaderSize)
        return false;
    const TgaHeader h = ReadHeader(data);
    if (!Decodable(h) || !WithinContainerLimits(h.width, h.height))
        return false;

    ByteReader reader(data, size);
    reader.Seek(kHeaderSize);
    reader.Skip(h.idLength);
    std::vector<uint32_t> map;
    if (h.cmapType == 1) {
        const uint8_t* entries = reader.Take(uint64_t{h.cmapLength} * h.cmapEntryBytes());
        if (!entries)
            return false;
        map.resize(h.cmapLength);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = MapEntry(entries + i * h.cmapEntryBytes(), h.cmapEntryBytes());
    }
    if (!reader.ok() || MinimumDataBytes(h) > reader.remaining())
        return false;

    // Colour-mapped pictures with 8-bit indices stay 8-bit with their map as
    // palette; 16-bit indices (maps beyond 256 entries) become true colour.
    const bool eightBit = h.kind() == Kind::Grey || (h.kind() == Kind::Mapped && h.pixelDepth == 8);
    CStdImage decoded;
    if (!decoded.AllocUninitialised(h.width, h.height, eightBit ? 8 : 24))
        return false;

    const size_t width = h.width;
    const size_t bytes = h.pixelBytes();
    std::vector<uint8_t> row(width * bytes);
    PixelSource source(reader, bytes, h.rle());
    unsigned maxIndex = 0;
    for (uint32_t r = 0; r < h.height; ++r) {
        if (!source.ReadRow(row.data(), width))
            return false;
        uint8_t* out = decoded.Row(h.topDown() ? r : h.height - 1 - r);
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* p = row.data() + (h.rightToLeft() ? width - 1 - x : x) * bytes;
            if (eightBit) {
                // Grey with alpha keeps its grey byte; a map index is kept as is.
                out[x] = p[0];
                maxIndex = std::max<unsigned>(maxIndex, p[0]);
                continue;
            }
            uint32_t rgb = 0;
            if (h.kind() == Kind::Mapped) {
                const unsigned index = Le16(p);
                if (index >= h.cmapFirst && index - h.cmapFirst < map.size())
                    rgb = map[index - h.cmapFirst];
            } else if (bytes == 2) {
                rgb = From555(Le16(p));
            } else {
                rgb = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
            }
            out[3 * x] = static_cast<uint8_t>(rgb);
            out[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(rgb >> 16);
        }
    }

    if (h.kind() == Kind::Mapped && eightBit) {
        // Palette index i is map entry i - first. Entries below the first one,
        // and indices the map does not cover, are black; the palette is as
        // long as the map reaches, or longer if a pixel points further.
        const size_t mapEnd = std::min<size_t>(256, size_t{h.cmapFirst} + map.size());
        std::vector<uint32_t> palette(std::max<size_t>(mapEnd, maxIndex + 1), 0);
        for (size_t i = h.cmapFirst; i < mapEnd; ++i)
            palette[i] = map[i - h.cmapFirst];
        decoded.SetPalette(std::move(palette));
    }
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
