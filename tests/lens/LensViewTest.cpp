// The viewer's fast frames against the plain reference, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "LensView.h"
#include "ParallelRows.h"

namespace pelorin {
namespace {

CImage NoisePicture(uint32_t width, uint32_t height, unsigned seed) {
    CImage picture(width, height, 24);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < height; ++y)
        for (size_t i = 0; i < width * size_t{3}; ++i)
            picture.Row(y)[i] = static_cast<uint8_t>(rng());
    return picture;
}

TEST(LensView, FramesEqualTheReferenceByteForByte) {
    // Small chunks, so the rows are cut over several threads.
    const ParallelLimits saved = GetParallelLimits();
    SetParallelLimits({4, 64});
    struct Case {
        bool flip;
        uint32_t width, height;
        double pitch, trueLpi, spread, angle;
        int outWidth, outHeight;
    };
    const Case cases[] = {
        {false, 301, 97, 12.0, 40.0, 0.0, -15.0, 70, 33},  // reduced both ways
        {false, 301, 97, 12.0, 40.08, 0.05, 3.3, 70, 33},  // drifting sheet
        {false, 120, 40, 7.37, 39.5, 0.3, 14.9, 200, 90},  // enlarged, fractional pitch
        {true, 88, 257, 9.0, 40.0, 0.12, -7.0, 41, 60},    // horizontal lenses
        {true, 88, 257, 2.5, 41.0, 1.0, 15.0, 130, 300},   // the lens's average
        {false, 1000, 20, 2.0, 40.0, 0.0, 0.0, 9, 5},      // many lenses per pixel
        {false, 48, 700, 8.0, 40.0, 0.05, 5.0, 30, 3},     // long boxes of equal weights
        {false, 48, 1200, 8.0, 40.0, 0.05, -5.0, 30, 2},   // more rows than 16 bits hold
        {false, 100, 31, 10.0, 33.3, 0.5, 5.0, 130, 17},   // last lens half past the edge
        {true, 45, 100, 10.0, 33.3, 0.3, 0.0, 20, 100},    // the same, horizontal lenses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pitch " << c.pitch
                                        << " flip " << c.flip << " angle " << c.angle);
        const CImage picture = NoisePicture(c.width, c.height, c.width + c.height);
        const LensPrint print{&picture, c.flip, c.pitch, 40.0, 10.0, 7.0};
        const LensSettings lens{c.trueLpi, 30.0, c.spread};
        LensViewer viewer(print);
        CImage frame;
        ASSERT_TRUE(viewer.Render(lens, c.angle, c.outWidth, c.outHeight, frame)) << viewer.Error();
        const CImage reference =
            RenderLensViewReference(print, lens, c.angle, c.outWidth, c.outHeight);
        ASSERT_FALSE(reference.IsEmpty());
        EXPECT_TRUE(frame.SameContent(reference));
        // The kept reduction serves the next angle too.
        ASSERT_TRUE(viewer.Render(lens, -c.angle, c.outWidth, c.outHeight, frame));
        EXPECT_TRUE(frame.SameContent(
            RenderLensViewReference(print, lens, -c.angle, c.outWidth, c.outHeight)));
    }
    SetParallelLimits(saved);
}

// Every sample's weights add up to one. A sheet coarser than the print hangs
// past the picture's last line and may show the paper there (line Lines());
// a sheet of the print's pitch over whole lenses never does, whatever the
// rounding of the samples' ends (988 lines of 4 in 470 samples).
TEST(LensView, AxisTapsAddUpToOneAndStayOnThePictureOrThePaperPastIt) {
    struct Case {
        uint32_t lines;
        double pitch, trueLpi;
        bool paper;
    };
    for (const Case& c : {Case{50, 3.7, 38.0, true}, Case{988, 4.0, 40.0, false}}) {
        const CImage picture = NoisePicture(c.lines, 10, 1);
        const LensPrint print{&picture, false, c.pitch, 40.0, 5.0, 1.0};
        const int lines = int(c.lines);
        for (double spread : {0.0, 0.05, 0.4, 1.0}) {
            for (double angle : {-15.0, 0.0, 11.0, 15.0}) {
                for (int samples : {1, 7, 50, 333, 470}) {
                    SCOPED_TRACE(testing::Message() << lines << " lines, spread " << spread
                                                    << " angle " << angle << " " << samples);
                    const AxisTaps taps =
                        AcrossTaps(print, {c.trueLpi, 30.0, spread}, angle, samples);
                    ASSERT_EQ(taps.Count(), samples);
                    for (int i = 0; i < samples; ++i) {
                        uint32_t sum = 0;
                        for (uint32_t t = taps.first[i]; t < taps.first[i + 1]; ++t) {
                            EXPECT_GE(taps.taps[t].line, 0);
                            EXPECT_LE(taps.taps[t].line, c.paper ? lines : lines - 1);
                            sum += taps.taps[t].weight;
                        }
                        EXPECT_EQ(sum, 65536u);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace pelorin
