// The device interleave's row reduction: the SSE2 kernel gives the bytes of
// its plain reference for every tap pattern, up to the row's last pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DeviceKernels.h"

namespace pelorin {
namespace {

TEST(DeviceKernels, ReducedRowEqualsTheReference) {
    std::mt19937 random(23);
    for (size_t pixels : {1u, 2u, 3u, 17u, 64u}) {
        for (size_t count : {0u, 1u, 2u, 3u, 8u, 31u}) {
            std::vector<uint8_t> src(pixels * 3);
            for (uint8_t& b : src)
                b = static_cast<uint8_t>(random());
            // Taps left to right, as a view's lines are; some on the last pixel.
            std::vector<DeviceTap> taps(count);
            for (size_t k = 0; k < count; ++k) {
                const int32_t i0 = static_cast<int32_t>((k * pixels) / std::max<size_t>(count, 1));
                taps[k].i0 = i0;
                taps[k].i1 = std::min<int32_t>(i0 + 1, static_cast<int32_t>(pixels) - 1);
                taps[k].w = static_cast<uint32_t>(random() % 257);
            }
            size_t wide = 0;  // taps leaving a byte after both their pixels
            while (wide < count && static_cast<size_t>(taps[wide].i1) + 1 < pixels)
                ++wide;
            std::vector<uint8_t> fast(count * 3 + 1, 0xEE), plain(count * 3 + 1, 0xEE);
            ReduceTapsRow(taps.data(), count, wide, src.data(), fast.data());
            ReduceTapsRowReference(taps.data(), count, src.data(), plain.data());
            EXPECT_EQ(fast, plain) << pixels << " pixels, " << count << " taps";
        }
    }
}

TEST(DeviceKernels, TapsSampleAtPixelCentresAndHoldTheEdges) {
    struct Case {
        double position;
        int size;
        int32_t i0, i1;
        uint32_t w;
    } cases[] = {
        {0.0, 4, 0, 0, 0},     // before the first centre: the edge pixel
        {0.125, 4, 0, 0, 0},   // on pixel 0's centre
        {0.25, 4, 0, 1, 128},  // halfway between 0 and 1
        {0.999, 4, 3, 3, 0},   // past the last centre
        {0.5, 1, 0, 0, 0},     // one pixel
    };
    for (const Case& c : cases) {
        const DeviceTap t = DeviceTapAt(c.position, c.size);
        EXPECT_EQ(t.i0, c.i0) << c.position;
        EXPECT_EQ(t.i1, c.i1) << c.position;
        EXPECT_EQ(t.w, c.w) << c.position;
    }
    EXPECT_EQ(MixByte(0, 255, 128), 128);
    EXPECT_EQ(MixByte(10, 20, 0), 10);
}

}  // namespace
}  // namespace pelorin
