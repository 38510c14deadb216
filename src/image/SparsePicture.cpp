/*
 * Lays out and fills the bands of a SparsePicture plan. FinishBands checks the plan, builds each
 * band's column-to-offset table and places the bands' pixels one after another in the picture's
 * reusable block. CutToPlan runs FinishBands and then copies the kept columns of a whole 24-bit
 * picture into the bands, row by row.
 */
#include "SparsePicture.h"

#include <algorithm>
#include <cstring>

namespace pelorin {

namespace {

uint32_t RowsOfBand(const SparsePicture& p, size_t b) {
    // The last band may be short: a height of 10 with bandRows 4 gives bands of 4, 4 and 2 rows.
    return std::min<uint32_t>(p.bandRows, p.height - uint32_t(b) * p.bandRows);
}

}  // namespace

bool FinishBands(SparsePicture& p) {
    // The band count must equal the rounded-up quotient, computed in 64 bits so that height +
    // bandRows cannot wrap.
    if (p.width == 0 || p.height == 0 || p.bandRows == 0 ||
        p.bands.size() != (uint64_t{p.height} + p.bandRows - 1) / p.bandRows)
        return false;
    size_t total = 0;
    for (size_t b = 0; b < p.bands.size(); ++b) {
        SparsePicture::Band& band = p.bands[b];
        const std::vector<uint32_t>& cols = band.columns;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] >= p.width || (i > 0 && cols[i] <= cols[i - 1]))
                return false;
        // Equal column lists share the previous band's table instead of allocating another
        // width-sized vector.
        if (b > 0 && p.bands[b - 1].columns == cols) {
            band.offsets = p.bands[b - 1].offsets;
        } else {
            auto offsets = std::make_shared<std::vector<int32_t>>(p.width, -1);
            for (size_t i = 0; i < cols.size(); ++i)
                (*offsets)[cols[i]] = int32_t(3 * i);
            band.offsets = std::move(offsets);
        }
        // Each band adds its padded 24-bit stride times its own row count; this is the size the
        // second loop lays out again.
        total += CStdImage::StrideFor(uint32_t(cols.size()), 24) * RowsOfBand(p, b);
    }
    for (SparsePicture::Band& band : p.bands)
        band.pixels.Empty();  // they may lie in a block about to be replaced
    uint8_t* const memory = p.memory.Reserve(total);
    if (!memory)
        return false;
    size_t at = 0;
    for (size_t b = 0; b < p.bands.size(); ++b) {
        SparsePicture::Band& band = p.bands[b];
        const uint32_t cols = uint32_t(band.columns.size()), rows = RowsOfBand(p, b);
        // A band that keeps no columns gets no pixels and takes no bytes of the block.
        if (cols == 0)
            band.pixels.Empty();
        else if (!band.pixels.AttachBorrowed(memory + at, cols, rows, 24))
            return false;
        at += CStdImage::StrideFor(cols, 24) * rows;
    }
    return true;
}

bool CutToPlan(const CStdImage& whole, SparsePicture& plan) {
    if (whole.IsEmpty() || whole.GetBits() != 24 || whole.GetWidth() != plan.width ||
        whole.GetHeight() != plan.height || !FinishBands(plan))
        return false;
    for (uint32_t y = 0; y < plan.height; ++y) {
        SparsePicture::Band& band = plan.bands[y / plan.bandRows];
        if (band.columns.empty())
            continue;
        const uint8_t* src = whole.Row(y);
        uint8_t* dst = band.pixels.Row(y % plan.bandRows);
        for (uint32_t x : band.columns) {
            std::memcpy(dst, src + 3 * size_t{x}, 3);
            dst += 3;
        }
        // Zeroes the row padding that follows the last kept pixel.
        std::memset(dst, 0, band.pixels.GetRowStride() - 3 * band.columns.size());
    }
    return true;
}

}  // namespace pelorin
