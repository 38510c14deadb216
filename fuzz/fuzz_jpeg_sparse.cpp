// The JPEG reader decoding in part: a plan of scattered columns per band (the
// shape the print's plans have), from the picture's own size. Depending on the
// size, bands above and below keep nothing and the columns stay inside a
// middle stretch, so that skipped rows and cropped columns are decoded too.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const pelorin::SparsePlanner planner = [](uint32_t w, uint32_t h,
                                              pelorin::SparsePicture& plan) {
        plan.bandRows = 1 + h % 17;
        plan.bands.assign((h + plan.bandRows - 1) / plan.bandRows, {});
        const size_t count = plan.bands.size();
        const size_t top = count > 2 ? h % 3 : 0, bottom = count > 4 ? w % 2 : 0;
        const uint32_t left = w > 64 && h % 2 ? w / 4 : 0;
        const uint32_t right = w > 64 && h % 2 ? w - w / 4 : w;
        for (size_t b = top; b + bottom < count; ++b)
            for (uint32_t x = left + uint32_t(b % 3); x < right; x += 5)
                plan.bands[b].columns.push_back(x);
        return true;
    };
    pelorin::SparsePicture picture;
    pelorin::decode::DecodeJpegSparse(data, size, planner, picture);
    return 0;
}
