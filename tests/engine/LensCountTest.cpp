// The lenses of a print, on both roads: the size and margin a computation
// writes back give the same lenses when the project is computed again.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "DevicePrintGeometry.h"
#include "InterleaveGeometry.h"

namespace pelorin {
namespace {

struct Case {
    float lpi;
    float acrossCm;  // across the lenses: the width in 3D, the height in Flip
    float alongCm;
    float marginMm;
};

// Written back as nL / L in single precision, most of these sizes come back a
// hair under their whole lenses; 10 lpi over 2.5 cm is 9 lenses, 2.286 cm.
const Case kCases[] = {
    {10, 2.5f, 3, 5},      {60, 10, 15, 5},        {62.4f, 14, 10, 5}, {60.12f, 13.7f, 8, 3.3f},
    {40, 7.3f, 12, 2.54f}, {75.3f, 33.3f, 20, 10}, {20, 99.9f, 50, 1}, {100, 1.27f, 4, 0.7f},
};

constexpr int kViews = 4;

InterleaveRequest PictureRequest(const Case& c, bool flip, float W, float H, float m) {
    // A zone narrower than a pixel per lens: n = 1 whatever the width.
    return {kViews, 10, 10, W, H, c.lpi, m, flip};
}

DevicePrintRequest DeviceRequest(const Case& c, bool flip, float W, float H, float m) {
    return {kViews, W, H, c.lpi, m, flip, 720.0};
}

// What a print counts in lenses, and the values written back, on either road.
struct Lenses {
    int nL, marginLenses, stripLenses;
    float widthCm, heightCm, marginMm;
    bool operator==(const Lenses&) const = default;
};

void PrintTo(const Lenses& l, std::ostream* os) {
    *os << "nL " << l.nL << ", margin lenses " << l.marginLenses << ", strip " << l.stripLenses
        << ", " << l.widthCm << " x " << l.heightCm << " cm, margin " << l.marginMm << " mm";
}

Lenses LensesOf(const InterleaveGeometry& g) {
    return {g.nL, g.marginPx / (kViews * g.n), g.marginLenses, g.widthCm, g.heightCm, g.marginMm};
}

Lenses LensesOf(const DevicePrintGeometry& g) {
    return {g.nL, g.marginLenses, g.stripLenses, g.widthCm, g.heightCm, g.marginMm};
}

std::pair<int, int> PictureSizeOf(const InterleaveGeometry& g) {
    return {g.outWidth, g.outHeight};
}

std::pair<int, int> PictureSizeOf(const DevicePrintGeometry& g) {
    return {g.width, g.height};
}

// Computes the print from W, H and m, then again from the values it wrote
// back: the same lenses and picture. Gives the first computation's lenses.
template <class Compute>
Lenses ExpectKeptWhenComputedAgain(const Compute& compute, float W, float H, float m) {
    const auto first = compute(W, H, m);
    const auto again = compute(first.widthCm, first.heightCm, first.marginMm);
    EXPECT_TRUE(first.ok && again.ok) << first.message << again.message;
    EXPECT_EQ(LensesOf(again), LensesOf(first));
    EXPECT_EQ(PictureSizeOf(again), PictureSizeOf(first));
    return LensesOf(first);
}

TEST(LensCount, RecomputingFromTheWrittenBackValuesKeepsTheLenses) {
    for (bool flip : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "lpi " << c.lpi << " across " << c.acrossCm
                                            << " margin " << c.marginMm << " flip " << flip);
            const float W = flip ? c.alongCm : c.acrossCm;
            const float H = flip ? c.acrossCm : c.alongCm;
            const Lenses columns = ExpectKeptWhenComputedAgain(
                [&](float w, float h, float m) {
                    return ComputeInterleaveGeometry(PictureRequest(c, flip, w, h, m));
                },
                W, H, c.marginMm);
            const Lenses device = ExpectKeptWhenComputedAgain(
                [&](float w, float h, float m) {
                    return ComputeDevicePrintGeometry(DeviceRequest(c, flip, w, h, m));
                },
                W, H, c.marginMm);
            EXPECT_EQ(device, columns) << "one print on either road";
        }
    }
}

}  // namespace
}  // namespace pelorin
