#include "SparsePicture.h"

#include <algorithm>
#include <cstring>

namespace pelorin {

bool FinishBands(SparsePicture& p) {
    if (p.width == 0 || p.height == 0 || p.bandRows == 0 ||
        p.bands.size() != (uint64_t{p.height} + p.bandRows - 1) / p.bandRows)
        return false;
    for (size_t b = 0; b < p.bands.size(); ++b) {
        SparsePicture::Band& band = p.bands[b];
        const std::vector<uint32_t>& cols = band.columns;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] >= p.width || (i > 0 && cols[i] <= cols[i - 1]))
                return false;
        if (b > 0 && p.bands[b - 1].columns == cols) {
            band.offsets = p.bands[b - 1].offsets;
        } else {
            auto offsets = std::make_shared<std::vector<int32_t>>(p.width, -1);
            for (size_t i = 0; i < cols.size(); ++i)
                (*offsets)[cols[i]] = int32_t(3 * i);
            band.offsets = std::move(offsets);
        }
        const uint32_t rows = std::min<uint32_t>(p.bandRows, p.height - uint32_t(b) * p.bandRows);
        if (cols.empty())
            band.pixels.Empty();
        else if ((band.pixels.GetWidth() != cols.size() || band.pixels.GetHeight() != rows ||
                  band.pixels.GetBits() != 24) &&
                 !band.pixels.AllocUninitialised(uint32_t(cols.size()), rows, 24))
            return false;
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
        std::memset(dst, 0, band.pixels.GetRowStride() - 3 * band.columns.size());
    }
    return true;
}

}  // namespace pelorin
