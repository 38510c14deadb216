#pragma once
// One line of the lens test page: black and white stripes made for one pitch.
#include "StdImage.h"

namespace pelorin {

// Lenses per cm of a sheet of pitch lpi (lenses per inch), as a 32-bit float.
float LensesPerCm(float pitchLpi);

// Builds the pattern of one test line for a sheet of `pitch` lenses per inch
// into `pattern` (8 bits, grey palette, 0 black and 255 white) and lowers
// lineWidth (cm) to the f whole lenses it holds: f = trunc(e * lineWidth),
// lineWidth = f / e, with e the lenses per cm.
//  - 3D (flip false): images * f columns by 4 rows, odd columns white, so each
//    lens covers `images` columns.
//  - Flip: 4 columns by 2 * f rows, odd rows white: two rows per lens.
// Returns false (pattern emptied, lineWidth unchanged) when the pattern would
// hold no pixel or exceed the container's size limit.
bool MakeLensPattern(float& lineWidth, float pitch, bool flip, int images, CStdImage& pattern);

}  // namespace pelorin
