#pragma once
// The sRGB colour profile that print files carry (TIFF and PNG exports): the
// picture's bytes are sRGB, and a print shop's software converts to its
// printer's colours from this profile instead of guessing.
#include <cstdint>
#include <vector>

namespace pelorin {

// An ICC profile (version 2, for the widest support) of the sRGB colour
// space, made by Little CMS once per process. Empty when it could not be
// made; the files are then written without a profile.
const std::vector<uint8_t>& SrgbIccProfile();

}  // namespace pelorin
