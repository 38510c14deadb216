#pragma once
// A depth map as the view maker uses it: one 16-bit level per pixel, 0 far
// and 65535 near (an 8-bit map's level d becomes d * 257, so 8-bit level d
// and 16-bit level d * 257 are the same depth).
//
// Depth maps come from phones and depth tools as grey pictures, 8 or 16 bits.
// 16-bit PNG and PGM files keep their 16 bits here (the picture loader keeps
// 8); every other picture Pelorin reads is taken at 8 bits, a colour one by
// its luma.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelorin::depth {

inline constexpr uint32_t kLevelsPerGrey = 257;  // 16-bit levels per 8-bit grey level
inline constexpr uint32_t kMaxLevel = 65535;

struct DepthMap {
    uint32_t width = 0;
    uint32_t height = 0;
    int sourceBits = 0;            // 8 or 16: the precision the file had
    std::vector<uint16_t> levels;  // width * height, rows top-down

    bool Empty() const { return levels.empty(); }
    const uint16_t* Row(uint32_t y) const { return levels.data() + size_t{y} * width; }
    uint16_t* Row(uint32_t y) { return levels.data() + size_t{y} * width; }
};

// Reads the depth map at path. False, with map unchanged, when the file cannot
// be read or decoded; nothing is shown to the user (the caller words it).
bool LoadDepthMap(const std::string& path, DepthMap& map);

// The same from bytes in memory (the fuzz target uses it). nameHint: the file
// name, for formats without a signature.
bool LoadDepthMapMemory(const uint8_t* data, size_t size, DepthMap& map,
                        const std::string& nameHint = {});

}  // namespace pelorin::depth
