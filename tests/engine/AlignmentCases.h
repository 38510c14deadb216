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

struct AlignmentCase {
    const char* what;
    int w, h;  // picture size
    std::array<int32_t, 4> zone;
    void (*adjust)(ViewEntry&);
    bool inPart;  // CanPrepareInPart: 24 bits, slot 3 neither turned nor zoomed, zone on the canvas
    bool empty;   // the preparation gives no picture
    int bits = 24;
};

inline const std::vector<AlignmentCase>& AlignmentCases() {
    static const std::vector<AlignmentCase> cases = {
        {"neutral, even sides", 600, 400, {10, 20, 410, 320}, [](ViewEntry&) {}, true, false},
        {"whole preview", 600, 400, {0, 0, 470, 380}, [](ViewEntry&) {}, true, false},
        {"odd sides: the fit samples between pixels",
         601,
         401,
         {30, 5, 300, 370},
         [](ViewEntry& v) { v.posx[2] = 4; },
         true,
         false},
        {"odd height, shifts",
         604,
         401,
         {25, 30, 445, 350},
         [](ViewEntry& v) {
             v.posx[1] = 3;
             v.posy[2] = -2;
         },
         true,
         false},
        {"odd height: the fit lands halfway between rows",
         600,
         401,
         {25, 30, 445, 350},
         [](ViewEntry& v) { v.posy[1] = 3; },
         true,
         false},
        {"rotation, zoom and shift in slots 1 and 2",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.angle[1] = 0.01f;
             v.angle[2] = -0.004f;
             v.zoom[1] = 1.02f;
             v.posx[1] = 7;
             v.posy[2] = -3;
         },
         true,
         false},
        {"negative shift",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = -9;
             v.posy[1] = 11;
         },
         true,
         false},
        {"shifts moving the zone partly off the canvas",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = 75;
             v.posy[2] = -30;
         },
         true,
         false},
        {"small rotation on odd sides, shifted partly off",
         601,
         401,
         {30, 5, 300, 370},
         [](ViewEntry& v) {
             v.angle[2] = 0.0035f;
             v.posx[1] = -40;
             v.posy[2] = 25;
         },
         true,
         false},
        {"turned past a right angle and zoomed out: positions run backwards",
         601,
         401,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.angle[1] = 2.2f;
             v.zoom[2] = 0.9f;
         },
         true,
         false},
        {"zoom alone, shifted off the bottom",
         604,
         401,
         {25, 30, 445, 350},
         [](ViewEntry& v) {
             v.zoom[1] = 1.01f;
             v.posy[1] = 60;
         },
         true,
         false},
        {"zoom alone on an even width, shifted off the bottom",
         600,
         401,
         {25, 30, 445, 350},
         [](ViewEntry& v) {
             v.zoom[1] = 1.01f;
             v.posy[1] = 60;
         },
         true,
         false},
        {"zoom out leaves black borders",
         333,
         211,
         {0, 0, 470, 380},
         [](ViewEntry& v) { v.zoom[2] = 0.8f; },
         true,
         false},
        {"tall picture",
         300,
         600,
         {100, 0, 300, 380},
         [](ViewEntry& v) { v.posy[1] = 2; },
         true,
         false},
        {"contrast and brightness",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.contrast = 1.1f;
             v.brightness = -10;
         },
         true,
         false},
        {"slot 3 shift",
         601,
         400,
         {50, 40, 350, 300},
         [](ViewEntry& v) {
             v.posx[3] = -6;
             v.posy[3] = 4;
         },
         true,
         false},
        {"shift past the whole zone with a rotation",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.angle[1] = 0.2f;
             v.posx[1] = -1000;
         },
         true,
         false},
        {"shift beyond the picture",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) { v.posx[1] = 2147483647; },
         true,
         false},
        {"slot 3 shift beyond any picture",
         600,
         400,
         {10, 20, 410, 320},
         [](ViewEntry& v) { v.posx[3] = 2147483647; },
         true,
         false},
        {"slot 3 zoom and rotation: whole preparation",
         600,
         400,
         {50, 40, 350, 300},
         [](ViewEntry& v) {
             v.zoom[3] = 0.97f;
             v.angle[3] = 0.02f;
         },
         false,
         false},
        {"slot 3 zoom, rotation and shift: whole preparation",
         600,
         400,
         {50, 40, 350, 300},
         [](ViewEntry& v) {
             v.zoom[3] = 0.97f;
             v.angle[3] = 0.02f;
             v.posx[3] = -6;
             v.posy[3] = 4;
         },
         false,
         false},
        {"8-bit picture wraps its shifts: whole preparation",
         310,
         200,
         {10, 20, 410, 320},
         [](ViewEntry& v) {
             v.posx[1] = 13;
             v.posy[3] = -5;
         },
         false,
         false,
         8},
        {"zone outside the canvas", 600, 400, {10, 20, 480, 320}, [](ViewEntry&) {}, false, true},
        {"no zone", 600, 400, {0, 0, 0, 0}, [](ViewEntry&) {}, false, true},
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

// A w x h picture of bits (24 or 8), pixel(x, y) row by row (0x00RRGGBB; an
// 8-bit picture keeps the low byte as its grey level).
inline CImage Picture(int w, int h, int bits, const std::function<uint32_t(int, int)>& pixel) {
    CImage img{uint32_t(w), uint32_t(h), uint16_t(bits)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelFast(x, y, bits == 8 ? pixel(x, y) & 0xFF : pixel(x, y));
    return img;
}

}  // namespace pelorin::test
