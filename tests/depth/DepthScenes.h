#pragma once
// Made scenes of known geometry for the depth tests: a smooth textured
// background at one depth and a textured square at a nearer one, or a
// slanted plane, with their exact depth maps; the views they must give.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DepthMap.h"
#include "DepthViews.h"
#include "StdImage.h"

namespace pelorin::depth::test {

struct Rgb {
    double r, g, b;
};

// Slowly varying textures (linear interpolation between pixels stays within a
// fifth of a grey level of them), of colours that tell the two apart: the
// background is green and blue with little red, the square red.
inline Rgb Background(double x, double y) {
    return {50 + 30 * std::sin(x / 7 + y / 9), 120 + 50 * std::sin(x / 6 - y / 8),
            150 + 50 * std::cos(x / 8 + y / 5)};
}
inline Rgb SquareTexture(double x, double y) {
    return {200 + 40 * std::sin(x / 6 + y / 7), 40 + 25 * std::sin(x / 7 - y / 6),
            40 + 25 * std::cos(x / 9 + y / 8)};
}

inline uint32_t Pack(const Rgb& c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The photograph moved by a fraction of a pixel: its pixels x0 and x0 + 1 of
// row y mixed linearly (x within the row).
inline Rgb Sample(const CImage& photo, double x, uint32_t y) {
    const uint32_t x0 = static_cast<uint32_t>(std::floor(x));
    const uint32_t x1 = std::min(x0 + 1, photo.GetWidth() - 1);
    const double f = x - x0;
    const uint8_t* a = photo.Row(y) + 3 * x0;
    const uint8_t* b = photo.Row(y) + 3 * x1;
    auto mix = [f](uint8_t p, uint8_t q) { return p + f * (q - p); };
    return {mix(a[2], b[2]), mix(a[1], b[1]), mix(a[0], b[0])};
}

// The square's columns and rows in the photograph.
struct SquareScene {
    uint32_t width = 160, height = 40;
    uint32_t x0 = 60, x1 = 100, y0 = 8, y1 = 32;
    uint8_t backgroundLevel = 77, squareLevel = 230;

    bool InSquare(int64_t x, int64_t y) const {
        return x >= x0 && x < x1 && y >= static_cast<int64_t>(y0) && y < static_cast<int64_t>(y1);
    }
    CImage Photo() const {
        CImage photo(width, height, 24);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                photo.SetPixelFast(x, y,
                                   Pack(InSquare(x, y) ? SquareTexture(x, y) : Background(x, y)));
        return photo;
    }
    // An 8-bit grey picture, near white (or near black when inverted), at
    // scale times the photograph's size.
    CImage DepthPicture(bool inverted = false, uint32_t scale = 1) const {
        CImage depth(width * scale, height * scale, 8);
        for (uint32_t y = 0; y < height * scale; ++y)
            for (uint32_t x = 0; x < width * scale; ++x) {
                const uint8_t level =
                    InSquare(x / scale, y / scale) ? squareLevel : backgroundLevel;
                depth.SetPixelFast(x, y, inverted ? 255 - level : level);
            }
        return depth;
    }
    DepthMap Field() const {
        DepthMap field;
        field.width = width;
        field.height = height;
        field.sourceBits = 8;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                field.levels.push_back((InSquare(x, y) ? squareLevel : backgroundLevel) *
                                       kLevelsPerGrey);
        return field;
    }
    DepthScene Scene() const {
        DepthScene scene;
        scene.photo = Photo();
        scene.field = Field();
        return scene;
    }
};

// The shift the formula gives a pixel of depth d in view i of n.
inline double FormulaShift(int i, int n, double parallax, double d, double key) {
    return -(i - (n - 1) / 2.0) / (n - 1) * parallax * (d - key) / 255.0;
}

}  // namespace pelorin::depth::test
