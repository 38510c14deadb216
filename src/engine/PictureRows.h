#pragma once
// A picture already held (a computed print, a view through the lenses)
// handed to a row sink: a print file or a page.
#include <cstdint>

#include "RowSink.h"
#include "StdImage.h"

namespace pelorin {

// Rows [y0, y0 + count) of picture (any depth) as red, green, blue; palette
// indices past the palette are black.
void CopyRgbRows(const CStdImage& picture, int y0, int count, uint8_t* rgb);

// The picture (rows top first) into sink at dpi: Begin, its rows, Finish.
// False when the sink refuses or the picture is empty.
bool WritePictureRows(const CStdImage& picture, double dpi, RowSink& sink);

}  // namespace pelorin
