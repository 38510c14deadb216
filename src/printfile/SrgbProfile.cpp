#include "SrgbProfile.h"

#include <lcms2.h>

#include <cstddef>

namespace pelorin {
namespace {

// Little CMS stamps a profile with the time it was made; a fixed date
// instead, so that the same picture always gives the same file, byte for
// byte. The header's date: year, month, day, hours, minutes, seconds, each
// 16 bits, most significant byte first, from byte 24.
constexpr size_t kDateOffset = 24;
constexpr uint16_t kProfileDate[6] = {2026, 1, 1, 0, 0, 0};

void StampFixedDate(std::vector<uint8_t>& bytes) {
    if (bytes.size() < kDateOffset + sizeof kProfileDate)
        return;
    for (size_t i = 0; i < 6; ++i) {
        bytes[kDateOffset + 2 * i] = static_cast<uint8_t>(kProfileDate[i] >> 8);
        bytes[kDateOffset + 2 * i + 1] = static_cast<uint8_t>(kProfileDate[i] & 0xFF);
    }
}

std::vector<uint8_t> MakeSrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return {};
    // Version 2 profiles are read by every print workflow; Little CMS writes
    // the same curves and primaries in either version.
    cmsSetProfileVersion(profile, 2.1);
    cmsUInt32Number size = 0;
    std::vector<uint8_t> bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
        StampFixedDate(bytes);  // version 2: no profile ID covers the header
    }
    cmsCloseProfile(profile);
    return bytes;
}

}  // namespace

const std::vector<uint8_t>& SrgbIccProfile() {
    static const std::vector<uint8_t> profile = MakeSrgbProfile();
    return profile;
}

}  // namespace pelorin
