#pragma once
// The 3D text font: 128 display lists, one per character code 0..127, each
// drawing that character's outline glyph one unit per em (baseline at y = 0),
// its front face at z = 0, its back face at z = -depth and the side walls
// between them, and then moving on by the glyph's advance, so that calling the
// lists of a string one after the other writes the string.
//
// The outlines come from the system's font machinery through Qt Gui (a
// QGuiApplication must exist; without one the lists stay empty) and are
// tessellated with GLU. Needs a current OpenGL context.
#include <string>

namespace pelorin {

struct FontRequest {
    std::string face = "Arial";  // the nearest installed face stands in
    int depth = 30;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Deletes the 128 lists at oldBase (0: none), builds new ones and returns
// their first name; 0 when no lists could be generated. Glyphs that cannot be
// outlined leave their list empty.
unsigned BuildOutlineFont(unsigned oldBase, const FontRequest& request);

}  // namespace pelorin
