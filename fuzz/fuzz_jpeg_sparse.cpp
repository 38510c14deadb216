// The JPEG reader decoding in part: a plan of scattered columns per band (the
// shape the print's plans have), from the picture's own size.
#include <cstddef>
#include <cstdint>

#include "decode/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const pelorin::SparsePlanner planner = [](uint32_t w, uint32_t h,
                                              pelorin::SparsePicture& plan) {
        plan.bandRows = 1 + h % 17;
        plan.bands.assign((h + plan.bandRows - 1) / plan.bandRows, {});
        for (size_t b = 0; b < plan.bands.size(); ++b)
            for (uint32_t x = uint32_t(b % 3); x < w; x += 5)
                plan.bands[b].columns.push_back(x);
        return true;
    };
    pelorin::SparsePicture picture;
    pelorin::decode::DecodeJpegSparse(data, size, planner, picture);
    return 0;
}
