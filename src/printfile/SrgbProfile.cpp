#include "SrgbProfile.h"

#include <lcms2.h>

namespace pelorin {
namespace {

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
