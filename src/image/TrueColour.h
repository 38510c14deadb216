#pragma once
// Palette pictures (1 or 8 bits) in the depths the rest of the road works in.
// The print picture and the mosaics are 24-bit; a palette picture's pixel
// values are palette indices, so they are expanded through the palette before
// they are resampled, copied or mixed. 1-bit pictures are widened to 8 bits
// where they become views, so that resampling them blends their two colours
// instead of rounding every blend to index 0.
#include "StdImage.h"

namespace pelorin {

// A 24-bit picture is moved through unchanged; 1- and 8-bit pictures become
// 24-bit with each pixel's palette colour (an index past a short palette
// reads as its grey level); an empty picture stays empty.
CImage ToTrueColour(CImage picture);

// A 1-bit picture becomes 8-bit: index 0 becomes 0 and index 1 becomes 255,
// under a palette of 256 steps from the first colour to the second (a grey
// ramp for black and white), so in-between values are blends of the two.
// Other depths are moved through unchanged.
CImage WidenOneBit(CImage picture);

}  // namespace pelorin
