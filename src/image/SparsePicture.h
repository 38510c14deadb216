#pragma once
// A picture kept only at the pixels a computation reads.
//
// The rows are grouped in bands of bandRows rows; each band keeps its own set
// of columns, stored side by side (24 bits). A computation that reads a few
// columns of a large picture (the interleave takes a strip of a view's
// columns) then holds a fraction of the picture, and a decoder that knows the
// set before it writes the rows stores no more than that.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StdImage.h"

namespace pelorin {

struct SparsePicture {
    uint32_t width = 0;  // the whole picture's size
    uint32_t height = 0;
    uint32_t bandRows = 0;
    struct Band {
        std::vector<uint32_t> columns;  // sorted, distinct, below width
        CImage pixels;                  // columns.size() x the band's rows, 24 bits
        // Byte offset of each picture column in a row of pixels, -1 when the
        // column is not kept (size width; filled by FinishBands). Bands that
        // keep the same columns share one table.
        std::shared_ptr<const std::vector<int32_t>> offsets;
    };
    std::vector<Band> bands;  // (height + bandRows - 1) / bandRows of them
    // The bands' pixels lie side by side in this one block (made by
    // FinishBands), large enough to be given huge pages where a band alone
    // would not be; kept from picture to picture while it is large enough.
    ReusableBlock memory;
    // The picture decoded whole, when it could not be kept in part (not a
    // 24-bit JPEG, or the plan declined); bands is then empty.
    CImage whole;

    bool IsSparse() const { return !bands.empty(); }
    // Row y of the band holding picture row y.
    const Band& BandOf(uint32_t y) const { return bands[y / bandRows]; }
    const uint8_t* Row(uint32_t y) const { return BandOf(y).pixels.Row(y % bandRows); }
};

// Chooses what to keep of a width x height 24-bit picture: sets bandRows and
// every band's columns (a band may keep none). False keeps the whole picture.
// The plan may hold the bands of an earlier picture: their pixels' memory is
// reused where the sizes match.
using SparsePlanner = std::function<bool(uint32_t width, uint32_t height, SparsePicture& plan)>;

// Checks a plan (band count, sorted columns inside the picture), places the
// bands' pixels in the picture's block (keeping the block when it is large
// enough already) and fills their offsets. False for a plan that does not fit.
bool FinishBands(SparsePicture& picture);

// The same picture cut to the plan: what a decoding that keeps only those
// pixels gives (the reference for it, and the way for pictures decoded whole).
bool CutToPlan(const CStdImage& whole, SparsePicture& plan);

// Decodes the file at path keeping the pixels planner asks for: a 24-bit JPEG
// is decoded band by band into the kept columns alone; any other picture is
// decoded whole into out.whole (planner not called). False when the file
// cannot be decoded (as LoadImageFile).
// reuse: a picture done with, whose bands' memory the decoding may take over.
bool LoadImageFileSparse(const std::string& path, const SparsePlanner& planner, SparsePicture& out,
                         SparsePicture&& reuse = SparsePicture());

}  // namespace pelorin
