#pragma once
// The alignments both roads of the view preparation (the whole view from its
// file, and the view computed only where it is read) are held to the plain
// step-by-step preparation on: even and odd picture sides, shifts, turns and
// zooms in every slot, intensity, zones inside, across and outside the canvas.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "PrintProject.h"
#include "StdImage.h"

namespace pelorin::test {

// Picture sizes: even and odd sides, small, tall, 8-bit.
struct PictureSize {
    int w, h, bits = 24;
};
inline constexpr PictureSize kEven{600, 400}, kOdd{601, 401}, kOddHeight{604, 401},
    kOddHeightEvenWidth{600, 401}, kOddWidth{601, 400}, kSmall{333, 211}, kTall{300, 600},
    kGrey{310, 200, 8};

// Zones in preview pixels (left, top, right, bottom): the usual one, the whole
// preview, narrower and lower ones, one past the canvas' right edge, none.
using Zone = std::array<int32_t, 4>;
inline constexpr Zone kZone{10, 20, 410, 320}, kWholePreview{0, 0, 470, 380},
    kMiddle{50, 40, 350, 300}, kLower{25, 30, 445, 350}, kNarrow{30, 5, 300, 370},
    kTallZone{100, 0, 300, 380}, kPastTheRight{10, 20, 480, 320}, kNoZone{0, 0, 0, 0};

// What the preparation makes of a case: the view computed only where it is
// read (CanPrepareInPart: 24 bits, slot 3 neither turned nor zoomed, the zone
// on the canvas), the whole view step by step, or no picture at all.
enum class Road { InPart, Whole, Nothing };

struct AlignmentCase {
    const char* what;
    PictureSize picture;
    Zone zone;
    Road road;
    void (*adjust)(ViewEntry&);
};

inline const std::vector<AlignmentCase>& AlignmentCases() {
    using enum Road;
    static const std::vector<AlignmentCase> cases = {
        {"neutral, even sides", kEven, kZone, InPart, [](ViewEntry&) {}},
        {"whole preview", kEven, kWholePreview, InPart, [](ViewEntry&) {}},
        {"odd sides: the fit samples between pixels", kOdd, kNarrow, InPart,
         [](ViewEntry& v) { v.posx[2] = 4; }},
        {"odd height, shifts", kOddHeight, kLower, InPart,
         [](ViewEntry& v) {
             v.posx[1] = 3;
             v.posy[2] = -2;
         }},
        {"odd height: the fit lands halfway between rows", kOddHeightEvenWidth, kLower, InPart,
         [](ViewEntry& v) { v.posy[1] = 3; }},
        {"rotation, zoom and shift in slots 1 and 2", kEven, kZone, InPart,
         [](ViewEntry& v) {
             v.angle[1] = 0.01f;
             v.angle[2] = -0.004f;
             v.zoom[1] = 1.02f;
             v.posx[1] = 7;
             v.posy[2] = -3;
         }},
        {"negative shift", kEven, kZone, InPart,
         [](ViewEntry& v) {
             v.posx[1] = -9;
             v.posy[1] = 11;
         }},
        {"shifts moving the zone partly off the canvas", kEven, kZone, InPart,
         [](ViewEntry& v) {
             v.posx[1] = 75;
             v.posy[2] = -30;
         }},
        {"small rotation on odd sides, shifted partly off", kOdd, kNarrow, InPart,
         [](ViewEntry& v) {
             v.angle[2] = 0.0035f;
             v.posx[1] = -40;
             v.posy[2] = 25;
         }},
        {"turned past a right angle and zoomed out: positions run backwards", kOdd, kZone, InPart,
         [](ViewEntry& v) {
             v.angle[1] = 2.2f;
             v.zoom[2] = 0.9f;
         }},
        {"zoom alone, shifted off the bottom", kOddHeight, kLower, InPart,
         [](ViewEntry& v) {
             v.zoom[1] = 1.01f;
             v.posy[1] = 60;
         }},
        {"zoom alone on an even width, shifted off the bottom", kOddHeightEvenWidth, kLower, InPart,
         [](ViewEntry& v) {
             v.zoom[1] = 1.01f;
             v.posy[1] = 60;
         }},
        {"zoom out leaves black borders", kSmall, kWholePreview, InPart,
         [](ViewEntry& v) { v.zoom[2] = 0.8f; }},
        {"tall picture", kTall, kTallZone, InPart, [](ViewEntry& v) { v.posy[1] = 2; }},
        {"contrast and brightness", kEven, kZone, InPart,
         [](ViewEntry& v) {
             v.contrast = 1.1f;
             v.brightness = -10;
         }},
        {"slot 3 shift", kOddWidth, kMiddle, InPart,
         [](ViewEntry& v) {
             v.posx[3] = -6;
             v.posy[3] = 4;
         }},
        {"shift past the whole zone with a rotation", kEven, kZone, InPart,
         [](ViewEntry& v) {
             v.angle[1] = 0.2f;
             v.posx[1] = -1000;
         }},
        {"shift beyond the picture", kEven, kZone, InPart,
         [](ViewEntry& v) { v.posx[1] = 2147483647; }},
        {"slot 3 shift beyond any picture", kEven, kZone, InPart,
         [](ViewEntry& v) { v.posx[3] = 2147483647; }},
        {"slot 3 zoom and rotation", kEven, kMiddle, Whole,
         [](ViewEntry& v) {
             v.zoom[3] = 0.97f;
             v.angle[3] = 0.02f;
         }},
        {"slot 3 zoom, rotation and shift", kEven, kMiddle, Whole,
         [](ViewEntry& v) {
             v.zoom[3] = 0.97f;
             v.angle[3] = 0.02f;
             v.posx[3] = -6;
             v.posy[3] = 4;
         }},
        {"8-bit picture wraps its shifts", kGrey, kZone, Whole,
         [](ViewEntry& v) {
             v.posx[1] = 13;
             v.posy[3] = -5;
         }},
        {"zone outside the canvas", kEven, kPastTheRight, Nothing, [](ViewEntry&) {}},
        {"no zone", kEven, kNoZone, Nothing, [](ViewEntry&) {}},
    };
    return cases;
}

// The case's project (its zone) and view (its alignment).
inline PrintProject ProjectOf(const AlignmentCase& c) {
    PrintProject project;
    project.sub = c.zone;
    return project;
}
inline ViewEntry ViewOf(const AlignmentCase& c) {
    ViewEntry view;
    c.adjust(view);
    return view;
}

// A picture of that size, pixel(x, y) row by row (0x00RRGGBB; an 8-bit
// picture keeps the low byte as its grey level).
inline CImage Picture(PictureSize size, const std::function<uint32_t(int, int)>& pixel) {
    CImage img{uint32_t(size.w), uint32_t(size.h), uint16_t(size.bits)};
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
            img.SetPixelFast(x, y, size.bits == 8 ? pixel(x, y) & 0xFF : pixel(x, y));
    return img;
}

}  // namespace pelorin::test
