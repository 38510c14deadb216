// The formats read through GraphicsMagick. The first byte picks the format
// (PCX, PNM, PICT, WMF), the rest is the file; PICT recognition runs too.
// Metafiles get a small pixel budget so that a header claiming a huge page
// costs no more than a small one.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"
#include "decode/MagickDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const kFormats[] = {"PCX", "PNM", "PICT", "WMF"};
    const char* magick = kFormats[data[0] % 4];
    pelorin::decode::LooksLikePict(data + 1, size - 1);
    CImage image;
    pelorin::decode::DecodeWithMagickWithin(data + 1, size - 1, magick, 250000, image);
    return 0;
}
