/*
 * Checks the two fixed-point resampling entry points of CCoordinateTransform, ScaleFixed and
 * ScaleAndRotateFixed, through hand-worked pictures and through a shared table of resamplings. The
 * hand-worked tests pin down placement about the centre, bilinear rounding per depth, the
 * background border, one-bit pictures and the refusal path. Refusals must leave the destination as
 * it was and log one message per call. The table in kResamplings drives two sweeps: one compares
 * the fast kernels byte for byte with the per-pixel definitions in pelorin::reference, and the
 * other compares ScaleWindow and ScaleAndRotateWindow with the same rectangle of the whole result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "CoordinateTransform.h"
#include "ImageTestSupport.h"
#include "ResampleReference.h"
#include "StdImage.h"

namespace {

using pelorin::test::CapturedMessages;
using pelorin::test::ManyChunks;
using pelorin::test::NoisePicture;
using pelorin::test::PatchyPicture;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Each pixel is a grey of level 1 + x + 10y, so no pixel is black and padding can be told apart
// from the picture. For example, (2, 1) gives 13, which is 0x0D0D0D. The level only fits a byte
// while 1 + x + 10y stays below 256, which the small sizes used here keep.
CImage Gradient(uint32_t w, uint32_t h) {
    CImage img(w, h, 24, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelFast(int(x), int(y), 0x010101 * (1 + x + 10 * y));
    return img;
}

TEST(ScaleFixed, ScaleOneCopiesPadsAndCropsAboutTheCentre) {
    const CImage src = Gradient(4, 2);
    CImage copy;
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(src, copy, 2, 1, 4, 2, 1, 1, 0));
    EXPECT_TRUE(copy.SameContent(src));

    // Larger: the picture sits in the middle of a black canvas.
    CImage padded;
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(src, padded, 4 * 0.5, 2 * 0.5, 8, 6, 1, 1, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
            EXPECT_EQ(padded.GetPixelFast(x, y), inside ? src.GetPixelFast(x - 2, y - 2) : 0u);
        }

    // Smaller: equal halves cut from both sides.
    CImage cropped;
    // Cropping back uses the padded canvas's own centre (4, 3). Offset 4 - 2 = 2 and 3 - 1 = 2
    // recover exactly the original 4 x 2 pixels.
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(padded, cropped, 4, 3, 4, 2, 1, 1, 0));
    EXPECT_TRUE(cropped.SameContent(src));

    // In place: source and destination the same container.
    CImage self = padded;
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(self, self, 4, 3, 4, 2, 1, 1, 0));
    EXPECT_TRUE(self.SameContent(src));
}

// Between two pixels 0 and 255 the interpolation gives 127.5: 24-bit channels
// round it, 8-bit values truncate it. A quarter pixel left of the picture
// mixes in the one-pixel background border for scaling, while rotation leaves
// such positions to the background.
TEST(Resample, BilinearRoundingAndTheBackgroundBorder) {
    CImage grey(2, 1, 8, 0);
    grey.SetPixelFast(1, 0, 255);
    CImage colour(2, 1, 24, 0);
    colour.SetPixelFast(1, 0, 0xFFFFFF);
    CImage out;

    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(grey, out, 0.5, 0, 1, 1, 1, 1, 0));
    EXPECT_EQ(out.GetPixelFast(0, 0), 127u);
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(colour, out, 0.5, 0, 1, 1, 1, 1, 0));
    EXPECT_EQ(out.GetPixelFast(0, 0), 0x808080u);

    // Every pixel of the source is 100, so any value other than 100 can only come from the
    // background of 200.
    CImage bright(2, 1, 8, 100);
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(bright, out, -0.25, 0, 1, 1, 1, 1, 200));
    EXPECT_EQ(out.GetPixelFast(0, 0), 125u);  // 0.25 * 200 + 0.75 * 100
    ASSERT_TRUE(
        CCoordinateTransform::ScaleAndRotateFixed(bright, out, -0.25, 0, 1, 1, 1, 1, 0.0, 200));
    EXPECT_EQ(out.GetPixelFast(0, 0), 200u);
    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(bright, out, -1.0, 0, 1, 1, 1, 1, 200));
    EXPECT_EQ(out.GetPixelFast(0, 0), 200u);  // truncates to -1: outside
}

// Arguments after the sizes are scaleX, scaleY, the angle in radians and the background.
TEST(ScaleAndRotateFixed, QuarterTurnAndOneBitPictures) {
    // 24-bit channels round away the tiny cos(pi/2), so the quarter turn is exact:
    // dest (i, j) = source (2 - j, i).
    const CImage src = Gradient(3, 3);
    CImage turned;
    ASSERT_TRUE(
        CCoordinateTransform::ScaleAndRotateFixed(src, turned, 1, 1, 3, 3, 1, 1, M_PI / 2, 0));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(turned.GetPixelFast(i, j), src.GetPixelFast(2 - j, i));

    // 1 bit: a pixel is set only when all its weight lies on set pixels.
    CImage bits(4, 4, 1, 1);
    CImage out;
    ASSERT_TRUE(CCoordinateTransform::ScaleAndRotateFixed(bits, out, 2, 2, 4, 4, 1, 1, 0.0, 0));
    EXPECT_TRUE(out.SameContent(bits));
    // With cx 2.5 each destination column samples half a pixel further right. Column 2 falls
    // between source pixels 2 and 3, both set.
    ASSERT_TRUE(CCoordinateTransform::ScaleAndRotateFixed(bits, out, 2.5, 2, 4, 4, 1, 1, 0.0, 0));
    EXPECT_EQ(out.GetPixelFast(2, 0), 1u);
    EXPECT_EQ(out.GetPixelFast(3, 0), 0u);  // x 3.5: outside
    bits.SetPixelFast(1, 1, 0);
    ASSERT_TRUE(CCoordinateTransform::ScaleAndRotateFixed(bits, out, 1.5, 1, 4, 4, 1, 1, 0.0, 0));
    EXPECT_EQ(out.GetPixelFast(1, 2), 0u);  // (0.5, 1): half on the cleared pixel
    EXPECT_EQ(out.GetPixelFast(1, 3), 1u);  // (0.5, 2)
    // The one-bit result keeps the source palette rather than building its own.
    EXPECT_EQ(out.GetPalette(), bits.GetPalette());
}

// Covers a one-bit source for ScaleFixed, an empty source for both calls, a zero width and a
// negative height. Each refused call logs exactly one line, in call order, naming the wrapper that
// refused.
TEST(Resample, RefusedInputsLeaveTheDestinationAndReportTheWrapper) {
    CapturedMessages messages;
    const CImage keep = Gradient(3, 2);
    CImage dest = keep;
    const CImage bits(8, 8, 1, 1), empty;
    // ScaleFixed refuses one-bit pictures, which is why the kernel sweep below only feeds them to
    // rotation.
    EXPECT_FALSE(CCoordinateTransform::ScaleFixed(bits, dest, 4, 4, 8, 8, 1, 1, 0));
    EXPECT_FALSE(CCoordinateTransform::ScaleFixed(empty, dest, 0, 0, 8, 8, 1, 1, 0));
    EXPECT_FALSE(CCoordinateTransform::ScaleFixed(keep, dest, 0, 0, 0, 8, 1, 1, 0));
    EXPECT_FALSE(CCoordinateTransform::ScaleAndRotateFixed(empty, dest, 0, 0, 8, 8, 1, 1, 0.3, 0));
    EXPECT_FALSE(CCoordinateTransform::ScaleAndRotateFixed(keep, dest, 0, 0, 8, -1, 1, 1, 0.3, 0));
    EXPECT_TRUE(dest.SameContent(keep));
    const char* scale =
        R"(IPL_ERROR: CCoordinateTransform::ScaleFixed\(\) Failed scaling \(CoordinateTransform\.cpp line [0-9]+\))";
    const char* rotate =
        R"(IPL_ERROR: CCoordinateTransform::ScaleAndRotateFixed\(\) Failed scaling and rotating \(CoordinateTransform\.cpp line [0-9]+\))";
    EXPECT_THAT(messages.lines(),
                ElementsAre(MatchesRegex(scale), MatchesRegex(scale), MatchesRegex(scale),
                            MatchesRegex(rotate), MatchesRegex(rotate)));
}

// One row of the sweep tables. The fields mirror the arguments of both entry points, with srcW and
// srcH sizing the generated source.
struct Resampling {
    const char* name;
    uint32_t srcW, srcH;
    int newW, newH;
    double cx, cy, scaleX, scaleY;
    double angle;  // NaN: ScaleFixed
    uint32_t background;
};

// Marks a row as pure scaling. Rows are told apart with std::isnan, because NaN never compares
// equal to anything.
constexpr double kScale = std::numeric_limits<double>::quiet_NaN();

// Degenerate rows (a centre far away, zero, infinite or NaN scale) must still succeed and match
// the reference exactly. The widths 3 and 2 are narrower than a chunk.
const Resampling kResamplings[] = {
    // Scaling.
    {"copy", 37, 23, 37, 23, 18, 11, 1, 1, kScale, 0},
    {"pad and crop, integer centre", 37, 23, 50, 9, 18, 11, 1, 1, kScale, 0x123456},
    {"half-pixel centre", 37, 23, 37, 23, 18.5, 11.5, 1, 1, kScale, 0},
    {"whole rows, split columns", 37, 23, 40, 20, 17.25, 11, 1, 1, kScale, 0x00FF00},
    {"whole columns, rows halfway", 38, 23, 38, 31, 19, 11.5, 1, 1, kScale, 0},
    {"whole columns, split rows", 37, 23, 41, 26, 18, 11.25, 1, 1, kScale, 0x405060},
    {"zoom in", 37, 23, 64, 48, 17.3, 10.9, 2.37, 1.9, kScale, 0x808080},
    {"zoom out", 101, 77, 31, 19, 50.5, 38.5, 0.31, 0.247, kScale, 0},
    {"strip", 203, 61, 7, 61, 101, 30.5, 7.0 / 202, 1, kScale, 0},
    {"mirror", 37, 23, 37, 23, 18, 11, -1.1, -0.9, kScale, 0xABCDEF},
    {"narrower than a chunk", 3, 200, 5, 211, 1.5, 100, 1.6, 1.05, kScale, 0},
    {"one pixel", 1, 1, 5, 4, 0.2, 0.5, 1.7, 0.8, kScale, 0xFFFFFF},
    {"far away", 37, 23, 12, 12, 1e12, -1e300, 1, 1, kScale, 0x42},
    {"zero scale", 37, 23, 12, 12, 18, 11, 0, 0, kScale, 0x42},
    {"infinite scale", 37, 23, 12, 12, 18.5, 11, INFINITY, 1, kScale, 0},
    {"not a number", 37, 23, 12, 12, NAN, 11, 1, 1, kScale, 0},
    // Rotation.
    {"no angle", 37, 23, 37, 23, 18.5, 11.5, 1.005, 1.005, 0.0, 0},
    {"no angle, copy", 37, 23, 41, 20, 18, 11, 1, 1, 0.0, 0x102030},
    {"small angle", 61, 47, 61, 47, 30, 23, 1.005, 1.005, 0.0035, 0},
    {"large angle", 61, 47, 50, 70, 30.3, 23.7, 0.8, 1.3, 2.2, 0x00FFFF},
    {"negative angle", 61, 47, 61, 47, 30, 23, 1, 1, -0.7, 0},
    {"half turn", 36, 24, 36, 24, 18, 12, 1, 1, M_PI, 0},
    {"rotate, narrower than a chunk", 2, 300, 3, 310, 1, 150, 1.1, 0.97, 0.02, 0},
    {"rotate, zero scale", 20, 20, 9, 9, 10, 10, 0, 1, 0.3, 0x7F},
};

// The row kernels against the per-pixel definitions: identical bytes for every
// depth, with the rows split into several chunks and in one piece.
TEST(Resample, RowKernelsGiveTheBytesOfThePerPixelDefinition) {
    // The second pass keeps a ManyChunks object alive for the whole inner loop. The optional ends
    // it when the pass ends.
    for (bool manyChunks : {false, true}) {
        std::optional<ManyChunks> chunks;
        if (manyChunks)
            chunks.emplace();
        for (const auto& r : kResamplings) {
            const bool rotate = !std::isnan(r.angle);
            // Pairs of depth and picture kind: noise, or patches when the flag is true. One bit
            // has only noise, and it is skipped for scaling rows.
            const std::pair<uint16_t, bool> pictures[] = {
                {1, false}, {8, false}, {8, true}, {24, false}, {24, true}};
            for (auto [bits, patchy] : pictures) {
                if (bits == 1 && !rotate)
                    continue;
                SCOPED_TRACE(testing::Message() << r.name << ", " << bits << " bits"
                                                << (patchy ? ", patches" : ", noise")
                                                << (manyChunks ? ", many chunks" : ""));
                // A fixed seed makes the picture, and so any failure, repeat from run to run.
                const CImage src = patchy ? PatchyPicture(r.srcW, r.srcH, bits, 1234)
                                          : NoisePicture(r.srcW, r.srcH, bits, 1234);
                CImage fast, plain;
                if (rotate) {
                    ASSERT_TRUE(CCoordinateTransform::ScaleAndRotateFixed(
                        src, fast, r.cx, r.cy, r.newW, r.newH, r.scaleX, r.scaleY, r.angle,
                        r.background));
                    ASSERT_TRUE(pelorin::reference::ScaleAndRotateFixed(
                        src, plain, r.cx, r.cy, r.newW, r.newH, r.scaleX, r.scaleY, r.angle,
                        r.background));
                } else {
                    ASSERT_TRUE(CCoordinateTransform::ScaleFixed(
                        src, fast, r.cx, r.cy, r.newW, r.newH, r.scaleX, r.scaleY, r.background));
                    ASSERT_TRUE(pelorin::reference::ScaleFixed(
                        src, plain, r.cx, r.cy, r.newW, r.newH, r.scaleX, r.scaleY, r.background));
                }
                // Padding bytes count from the first byte past the pixels. For example, 5 pixels
                // at one bit use (5 + 7) / 8 = 1 byte, so bytes 1 up to the stride must be zero.
                EXPECT_TRUE(fast.SameContent(plain));
                // Row padding is written too (BMP and hashing read whole rows).
                for (uint32_t y = 0; y < fast.GetHeight(); ++y)
                    for (size_t k = (size_t(fast.GetWidth()) * bits + 7) / 8;
                         k < fast.GetRowStride(); ++k)
                        ASSERT_EQ(fast.Row(y)[k], 0) << "padding of row " << y;
            }
        }
    }
}

// A window of a resampling holds the bytes of the same rectangle of the whole
// result, for every kernel (copy, blend, general scaling, rotation) and for
// windows touching each edge.
TEST(Resample, WindowsGiveTheBytesOfTheWholeResult) {
    // Skips rows whose results the windows below cannot cut or whose centre or scale is not
    // finite. The windows need at least four columns and rows to stay inside the output.
    for (const auto& r : kResamplings) {
        if (r.newW < 4 || r.newH < 4 || std::isnan(r.cx) || r.scaleX == 0 || std::isinf(r.scaleX))
            continue;
        const bool rotate = !std::isnan(r.angle);
        for (uint16_t bits : {8, 24}) {
            const CImage src = NoisePicture(r.srcW, r.srcH, bits, 99);
            CImage whole;
            if (rotate)
                ASSERT_TRUE(CCoordinateTransform::ScaleAndRotateFixed(
                    src, whole, r.cx, r.cy, r.newW, r.newH, r.scaleX, r.scaleY, r.angle,
                    r.background));
            else
                ASSERT_TRUE(CCoordinateTransform::ScaleFixed(src, whole, r.cx, r.cy, r.newW, r.newH,
                                                             r.scaleX, r.scaleY, r.background));
            const int w = r.newW, h = r.newH;
            // Each window gives the full output size and then its origin and size. For a 12 x 12
            // result the three are the whole, columns 1 to 6 of rows 2 to 10, and columns 9 to 11
            // of rows 6 to 11.
            const pelorin::ResampleWindow windows[] = {
                {w, h, 0, 0, w, h}, {w, h, 1, 2, w / 2, h - 3}, {w, h, w - 3, h / 2, 3, h - h / 2}};
            for (const auto& win : windows) {
                SCOPED_TRACE(testing::Message() << r.name << ", " << bits << " bits, window at "
                                                << win.x0 << "," << win.y0);
                CImage part, expected;
                ASSERT_TRUE(rotate ? pelorin::ScaleAndRotateWindow(src, part, r.cx, r.cy, win,
                                                                   r.scaleX, r.scaleY, r.angle,
                                                                   r.background)
                                   : pelorin::ScaleWindow(src, part, r.cx, r.cy, win, r.scaleX,
                                                          r.scaleY, r.background));
                // The maximum bounds are exclusive, so x0 + width is the first column not copied.
                ASSERT_TRUE(expected.CopySubImage(whole, win.x0, win.y0, win.x0 + win.width,
                                                  win.y0 + win.height));
                EXPECT_TRUE(part.SameContent(expected));
            }
            CImage untouched = src;
            // A full-width window that starts at column 1 runs one column past the right edge. It
            // must be refused without touching the destination.
            EXPECT_FALSE(pelorin::ScaleWindow(src, untouched, r.cx, r.cy, {w, h, 1, 0, w, h},
                                              r.scaleX, r.scaleY, 0));
            EXPECT_TRUE(untouched.SameContent(src));
        }
    }
}

}  // namespace
