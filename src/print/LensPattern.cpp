/*
 * Builds the black and white stripe patterns of the lens test page as 8-bit containers, and
 * converts a pitch from lenses per inch to lenses per cm.
 */
#include "LensPattern.h"

#include <cstring>

#include "IplMessage.h"
#include "Units.h"

namespace pelorin {

float LensesPerCm(float pitchLpi) {
    return static_cast<float>(pitchLpi * kInchPerCm);
}

bool MakeLensPattern(float& lineWidth, float pitch, bool flip, int images, CStdImage& pattern) {
    const float e = LensesPerCm(pitch);
    // Example: e = 20 lenses per cm and lineWidth 10.33 cm give 206.6 lenses. This becomes f =
    // 206, a width of 6 * 206 = 1236 columns in 3D, and lineWidth 10.3.
    const double lenses = static_cast<double>(e) * static_cast<double>(lineWidth);
    // Checked before the conversion: a huge product would not fit an int.
    const double width = flip ? 4.0 : static_cast<double>(images) * static_cast<int64_t>(lenses);
    const double height = flip ? 2.0 * static_cast<int64_t>(lenses) : 4.0;
    // The negated comparison also rejects NaN. An images count of zero or less yields a width
    // under 1 and is rejected too.
    if (!(lenses >= 1.0) || !(width >= 1.0) || width > CStdImage::kMaxSide ||
        height > CStdImage::kMaxSide) {
        pattern.Empty();
        ipl::ShowMessage(ipl::kError, "MakeLensPattern() pattern size out of range");
        return false;
    }
    const int f = static_cast<int>(lenses);

    CByteImage picture;
    if (!picture.Alloc(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, 0)) {
        pattern.Empty();
        return false;
    }
    if (flip) {
        for (uint32_t y = 0; y < picture.GetHeight(); ++y)
            std::memset(picture.Row(y), (y & 1) ? 255 : 0, picture.GetWidth());
    } else {
        uint8_t* row0 = picture.Row(0);
        for (uint32_t x = 0; x < picture.GetWidth(); ++x)
            row0[x] = (x & 1) ? 255 : 0;
        for (uint32_t y = 1; y < picture.GetHeight(); ++y)
            std::memcpy(picture.Row(y), row0, picture.GetRowStride());
    }
    // lineWidth changes only on success; a failed call leaves it as it was.
    lineWidth = static_cast<float>(f / static_cast<double>(e));
    pattern = std::move(picture);
    return true;
}

}  // namespace pelorin
