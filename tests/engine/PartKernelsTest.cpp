// The bilinear kernel of the preparation in part: its SSE2 form gives the
// bytes of the plain reference for any neighbours and fractions.
#include <gtest/gtest.h>

#include <random>

#include "PartKernels.h"

namespace pelorin::part {
namespace {

TEST(PartKernels, Bilinear3EqualsTheReference) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    const double edges[] = {0.0, 0.5, 0.25, 1.0 - 1e-12, 1e-9};
    for (int i = 0; i < 20000; ++i) {
        uint8_t p[12];
        for (uint8_t& b : p)
            b = static_cast<uint8_t>(random());
        const double fx = i < 25 ? edges[i % 5] : fraction(random);
        const double fy = i < 25 ? edges[i / 5] : fraction(random);
        uint8_t fast[3], plain[3];
        Bilinear3(p, p + 3, p + 6, p + 9, fx, fy, fast);
        Bilinear3Reference(p, p + 3, p + 6, p + 9, fx, fy, plain);
        ASSERT_EQ(fast[0], plain[0]) << fx << ", " << fy;
        ASSERT_EQ(fast[1], plain[1]) << fx << ", " << fy;
        ASSERT_EQ(fast[2], plain[2]) << fx << ", " << fy;
    }
}

}  // namespace
}  // namespace pelorin::part
