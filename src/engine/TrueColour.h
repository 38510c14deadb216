#pragma once
// Palette pictures (1 or 8 bits) as 24-bit pictures. The print picture and the
// mosaics are 24-bit; a palette picture's pixel values are palette indices, so
// they are expanded through the palette before they are resampled or copied.
#include "StdImage.h"

namespace pelorin {

// A 24-bit picture is moved through unchanged; 1- and 8-bit pictures become
// 24-bit with each pixel's palette colour (an index past a short palette
// reads as its grey level); an empty picture stays empty.
CImage ToTrueColour(CImage picture);

}  // namespace pelorin
