#pragma once
// Recognises a picture file's format from its first bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pelorin::decode {

enum class Format { Unknown, Bmp, Jpeg, Png, Tiff, Gif, Psd, Emf, Wmf, Pcx, Pnm, Pict, Tga };

// Signatures decide; TGA, which has none, comes last: a plausible header, or
// failing that a ".tga" name (nameHint) as the final hint.
Format SniffFormat(const uint8_t* data, size_t size, const std::string& nameHint);

}  // namespace pelorin::decode
