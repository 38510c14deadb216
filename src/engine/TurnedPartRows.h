#pragma once
// The rows of a turned or zoomed part (slot 1 + 2 zoom or rotation): every
// prepared pixel is the bilinear value of the four canvas pixels around its
// source position (SourcePosition), black where that lies off the canvas.
//
// The fast form walks a run of rows column by column. Down one column a
// small angle or zoom moves the source position by about one canvas row per
// prepared row and barely sideways, so the pair of canvas pixels below one
// pixel is the pair above the next: most pixels read two canvas pixels
// instead of four, and nothing is kept between runs. The plain form reads
// all four afresh for every pixel; the tests hold the two to the same bytes.
#include <cstdint>

#include "PartCanvas.h"

namespace pelorin::part {

// Rows [k0, k1) of the part (prepared rows at.rows[k], the pixels of
// at.columns) into rows[k - k0], at.columns.size() pixels each. A canvas
// pixel read whose picture pixels were not kept sets the canvas's Missed.
void TurnedPartRows(const FittedCanvas& canvas, const PartGeometry& g, uint32_t k0, uint32_t k1,
                    uint8_t* const* rows);
void TurnedPartRowsReference(const FittedCanvas& canvas, const PartGeometry& g, uint32_t k0,
                             uint32_t k1, uint8_t* const* rows);

}  // namespace pelorin::part
