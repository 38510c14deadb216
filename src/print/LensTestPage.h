#pragma once
// The lens test page: a column of pattern lines made for pitches around the
// nominal lpi, each with its pitch printed beside it. Laid under the lens
// sheet, the line that looks even names the sheet's true pitch.
#include <string>

#include "StdImage.h"

namespace pelorin {

class PrintTarget;

struct LensTestParameters {
    int lines = 10;           // 1 ... 25
    float delta = 0.05f;      // lpi step between lines, 0 ... 1
    int images = 6;           // columns per lens in a 3D pattern, 2 ... 40
    float lineWidth = 10.0f;  // cm, 3 ... 1000
};

// The pitch of line i (1-based): lpi - (lines div 2) * delta + (i - 1) * delta.
float LensTestPitch(float lpi, const LensTestParameters& p, int line);
// Its label, "%2.2f" of the pitch.
std::string LensTestLabel(float pitch);

// Draws the test page on a target that is already set up. Each line's
// pattern is built in patternBuffer (emptied again after each line).
// 3D: the lines one under the other, each lineWidth cm wide (whole lenses)
// with its label to the left. Flip: the lens rows run down the page, each
// line lineWidth cm high, the lines side by side with their labels above.
// The messages and the result are those of PrintResultTo.
bool PrintLensTestPageTo(PrintTarget& target, const LensTestParameters& parameters, float lpi,
                         bool flip, CStdImage& patternBuffer);

}  // namespace pelorin
