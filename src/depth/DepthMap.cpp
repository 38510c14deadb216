/*
 * Turns a depth file, from disk or from memory, into 16-bit levels. The 16-bit reader is tried
 * first. Anything it does not recognise goes to the general picture loader and is converted at 8
 * bits, with each luma value multiplied by kLevelsPerGrey.
 */
#include "DepthMap.h"

#include <cstdio>
#include <memory>

#include "DepthFile16.h"
#include "ImageFile.h"
#include "StdImage.h"
#include "TrueColour.h"

namespace pelorin::depth {
namespace {

// The unique_ptr closes the file on each return path. An empty file, or an ftell failure that
// returns -1, gives false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// Any picture the loader reads, at 8 bits: grey through its palette, colour
// by its luma (a grey picture stored as colour keeps its levels exactly).
bool FromPicture(CImage picture, DepthMap& map) {
    picture = ToTrueColour(std::move(picture));
    if (picture.IsEmpty() || picture.GetBits() != 24)
        return false;
    DepthMap out;
    out.width = picture.GetWidth();
    out.height = picture.GetHeight();
    out.sourceBits = 8;
    out.levels.resize(size_t{out.width} * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* p = picture.Row(y);
        uint16_t* d = out.Row(y);
        for (uint32_t x = 0; x < out.width; ++x, p += 3) {
            // The weights add up to 1000, so a grey pixel with equal channels v comes out as
            // exactly v. For example, v=200 becomes the level 200*257=51400.
            const uint32_t luma = (114u * p[0] + 587u * p[1] + 299u * p[2] + 500u) / 1000u;
            d[x] = static_cast<uint16_t>(luma * kLevelsPerGrey);
        }
    }
    map = std::move(out);
    return true;
}

}  // namespace

bool LoadDepthMapMemory(const uint8_t* data, size_t size, DepthMap& map,
                        const std::string& nameHint) {
    if (data == nullptr || size == 0)
        return false;
    // A Refused 16-bit file ends the load here rather than being handed to the 8-bit loader. Only
    // NotSixteenBit falls through to it.
    switch (ReadSixteenBitDepth(data, size, map)) {
        case SixteenBitRead::Read:
            return true;
        case SixteenBitRead::Refused:
            return false;
        case SixteenBitRead::NotSixteenBit:
            break;
    }
    CImage picture;
    if (!LoadImageMemory(data, size, picture, nameHint))
        return false;
    return FromPicture(std::move(picture), map);
}

bool LoadDepthMap(const std::string& path, DepthMap& map) {
    std::vector<uint8_t> bytes;
    // A path shorter than four characters is rejected before the file is opened. The path then
    // serves as the name hint.
    if (path.size() < 4 || !ReadWholeFile(path, bytes))
        return false;
    return LoadDepthMapMemory(bytes.data(), bytes.size(), map, path);
}

}  // namespace pelorin::depth
