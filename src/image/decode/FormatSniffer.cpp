#include "FormatSniffer.h"

#include <cctype>
#include <cstring>

#include "ByteOrder.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// Enhanced metafile: the first record is EMR_HEADER (type 1) and carries the
// " EMF" signature at offset 40.
bool IsEmf(const uint8_t* d, size_t size) {
    return size >= 44 && Le32(d) == 1 && Le32(d + 40) == 0x464D4520u;
}

// Windows metafile: the placeable form starts with its key; the plain form
// with a METAHEADER (memory or disk type, 9-word header, version 1 or 3).
bool IsWmf(const uint8_t* d, size_t size) {
    if (size >= 4 && Le32(d) == 0x9AC6CDD7u)
        return true;
    if (size < 18)
        return false;
    const uint16_t type = Le16(d), headerWords = Le16(d + 2), version = Le16(d + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// PCX: manufacturer 10, a known version, run-length flag 0 or 1, and a bit
// depth per plane the format defines.
bool IsPcx(const uint8_t* d, size_t size) {
    if (size < 128 || d[0] != 0x0A)
        return false;
    const uint8_t version = d[1], encoding = d[2], bits = d[3];
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5)
        return false;
    if (encoding > 1)
        return false;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// PBM/PGM/PPM, plain or raw: "P1" to "P6" followed by white space.
bool IsPnm(const uint8_t* d, size_t size) {
    if (size < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6')
        return false;
    const uint8_t c = d[2];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#';
}

// The extensions Truevision's own tools used, in any letter case.
bool HasTgaName(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tga" || ext == ".vda" || ext == ".icb" || ext == ".vst";
}

}  // namespace

Format SniffFormat(const uint8_t* d, size_t size, const std::string& nameHint) {
    if (!d || size == 0)
        return Format::Unknown;
    if (StartsWith(d, size, "BM", 2))
        return Format::Bmp;
    if (StartsWith(d, size, "\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (StartsWith(d, size, "\x89PNG\r\n\x1A\n", 8))
        return Format::Png;
    if (StartsWith(d, size, "II*\0", 4) || StartsWith(d, size, "MM\0*", 4) ||
        StartsWith(d, size, "II+\0", 4) || StartsWith(d, size, "MM\0+", 4))
        return Format::Tiff;
    if (StartsWith(d, size, "GIF87a", 6) || StartsWith(d, size, "GIF89a", 6))
        return Format::Gif;
    if (StartsWith(d, size, "8BPS", 4))
        return Format::Psd;
    if (IsEmf(d, size))
        return Format::Emf;
    if (IsWmf(d, size))
        return Format::Wmf;
    if (IsPcx(d, size))
        return Format::Pcx;
    if (IsPnm(d, size))
        return Format::Pnm;
    if (LooksLikePict(d, size))
        return Format::Pict;
    if (LooksLikeTga(d, size) || HasTgaName(nameHint))
        return Format::Tga;
    return Format::Unknown;
}

}  // namespace pelorin::decode
