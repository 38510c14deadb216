#pragma once
// Reading the current frame back from the bound read buffer of the current
// OpenGL context into a 24-bit picture, top row first.
#include "StdImage.h"

namespace pelorin {

// Reads the width x height pixels from the lower-left corner in one block.
// False (picture emptied) when the size is not positive or cannot be held.
bool ReadFrame(int width, int height, CStdImage& picture);

}  // namespace pelorin
