// Decoding a picture in part: a 24-bit JPEG decoded band by band into the
// planned columns gives exactly the planned pixels of the whole decoding;
// other pictures come whole, and bad plans or files are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ImageFile.h"
#include "LoadTestSupport.h"
#include "SparsePicture.h"

namespace pelorin {
namespace {

using test::Bytes;
using test::EncodeJpeg;
using test::EncodeJpegCmyk;
using test::EncodeJpegGrey;
using test::TestPicture;
using test::WriteScratch;

// Every band keeps its own scattered columns; some keep none, and so do the
// first and last edgeBands bands (rows above and below a zone); with edge
// bands, the 16 x edgeBands columns at either side are kept by none.
SparsePlanner ScatteredPlan(uint32_t bandRows, unsigned seed, size_t edgeBands = 0) {
    return [bandRows, seed, edgeBands](uint32_t w, uint32_t h, SparsePicture& plan) {
        std::mt19937 rng(seed);
        plan.bandRows = bandRows;
        plan.bands.resize((h + bandRows - 1) / bandRows);  // keeping reused memory
        for (SparsePicture::Band& band : plan.bands)
            band.columns.clear();
        for (size_t b = 0; b < plan.bands.size(); ++b) {
            if (b % 5 == 3 || b < edgeBands || b + edgeBands >= plan.bands.size())
                continue;  // a band keeping nothing
            const uint32_t margin = uint32_t(16 * edgeBands);
            for (uint32_t x = margin; x + margin < w; ++x)
                if (rng() % 4 == 0 || x == margin || x + 1 + margin == w)
                    plan.bands[b].columns.push_back(x);
        }
        return true;
    };
}

TEST(SparseLoading, JpegBandsHoldThePlannedPixelsOfTheWholeDecoding) {
    struct Case {
        const char* what;
        uint32_t w, h, bandRows;
        bool progressive;
        size_t edgeBands;
    } cases[] = {
        {"4:2:0, bands of 16", 97, 61, 16, false, 0},
        {"progressive, odd bands", 64, 48, 7, true, 0},
        {"one band over the picture", 33, 17, 64, false, 0},
        {"single rows", 20, 9, 1, false, 0},
        // Rows above the kept ones skipped, rows below not decoded, the
        // columns at either side cropped away.
        {"4:2:0, a zone in the middle", 297, 161, 8, false, 3},
        {"progressive, a zone in the middle", 300, 99, 5, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            WriteScratch("sparse.jpg", EncodeJpeg(TestPicture(c.w, c.h), 85, c.progressive));
        CImage whole;
        ASSERT_TRUE(LoadImageFile(path, whole));
        const SparsePlanner planner = ScatteredPlan(c.bandRows, c.w, c.edgeBands);
        SparsePicture expected;
        expected.width = c.w;
        expected.height = c.h;
        ASSERT_TRUE(planner(c.w, c.h, expected));
        ASSERT_TRUE(CutToPlan(whole, expected));

        SparsePicture got;
        ASSERT_TRUE(LoadImageFileSparse(path, planner, got));
        ASSERT_TRUE(got.IsSparse());
        EXPECT_TRUE(got.whole.IsEmpty());
        ASSERT_EQ(got.bands.size(), expected.bands.size());
        for (size_t b = 0; b < got.bands.size(); ++b) {
            EXPECT_EQ(got.bands[b].columns, expected.bands[b].columns) << b;
            EXPECT_EQ(*got.bands[b].offsets, *expected.bands[b].offsets) << b;
            EXPECT_TRUE(got.bands[b].pixels.SameContent(expected.bands[b].pixels)) << b;
        }
        // Decoding again into the memory of the first result gives the same.
        const uint8_t* memory = got.memory.Data();
        SparsePicture again;
        ASSERT_TRUE(LoadImageFileSparse(path, planner, again, std::move(got)));
        EXPECT_EQ(again.memory.Data(), memory) << "band memory reused";
        for (size_t b = 0; b < again.bands.size(); ++b)
            EXPECT_TRUE(again.bands[b].pixels.SameContent(expected.bands[b].pixels)) << b;
        got = std::move(again);
        // Row access lands on the band's kept bytes.
        const uint32_t y = c.h > c.bandRows ? uint32_t(c.edgeBands + 1) * c.bandRows
                                            : 0;  // band 1 after the edge, or 0 when alone
        const SparsePicture::Band& last = got.BandOf(y);
        ASSERT_FALSE(last.columns.empty());
        EXPECT_EQ(0, std::memcmp(got.Row(y), whole.Row(y) + 3 * size_t{last.columns[0]}, 3));
    }
}

// Bands keeping the same columns share one offset table.
TEST(SparseLoading, BandsWithTheSameColumnsShareTheirOffsets) {
    SparsePicture plan;
    plan.width = 10;
    plan.height = 7;
    plan.bandRows = 3;
    plan.bands.resize(3);
    plan.bands[0].columns = plan.bands[1].columns = {1, 4, 5};
    plan.bands[2].columns = {1, 4};
    CImage whole(10, 7, 24, 0x102030);
    ASSERT_TRUE(CutToPlan(whole, plan));
    EXPECT_EQ(plan.bands[0].offsets, plan.bands[1].offsets);
    EXPECT_NE(plan.bands[1].offsets, plan.bands[2].offsets);
    EXPECT_EQ((*plan.bands[2].offsets)[4], 3);
    EXPECT_EQ((*plan.bands[2].offsets)[5], -1);
    EXPECT_EQ(plan.bands[2].pixels.GetHeight(), 1u);
}

TEST(SparseLoading, OtherPicturesAndDeclinedPlansComeWhole) {
    const uint8_t ink[4] = {10, 200, 30, 40};
    CImage bmp(23, 11, 24, 0x123456);
    const std::string bmpPath = (test::ScratchDir() / "whole.bmp").string();
    ASSERT_TRUE(bmp.Save(bmpPath));
    const std::vector<std::string> paths = {
        WriteScratch("grey.jpg", EncodeJpegGrey(TestPicture(30, 20))),
        WriteScratch("cmyk.jpg", EncodeJpegCmyk(30, 20, ink)),
        bmpPath,
    };
    int planned = 0;
    const SparsePlanner planner = [&planned](uint32_t, uint32_t, SparsePicture&) {
        ++planned;
        return true;
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        CImage whole;
        ASSERT_TRUE(LoadImageFile(path, whole));
        SparsePicture got;
        ASSERT_TRUE(LoadImageFileSparse(path, planner, got));
        EXPECT_FALSE(got.IsSparse());
        EXPECT_TRUE(got.whole.SameContent(whole));
        EXPECT_EQ(got.width, whole.GetWidth());
    }
    EXPECT_EQ(planned, 0);

    // A declined plan, and a plan that does not fit the picture, decode whole.
    const std::string colour =
        WriteScratch("colour.jpg", EncodeJpeg(TestPicture(30, 20), 90, false));
    CImage whole;
    ASSERT_TRUE(LoadImageFile(colour, whole));
    const SparsePlanner declines = [](uint32_t, uint32_t, SparsePicture&) { return false; };
    const SparsePlanner unsorted = [](uint32_t, uint32_t h, SparsePicture& plan) {
        plan.bandRows = 4;
        plan.bands.assign((h + 3) / 4, {});
        plan.bands[0].columns = {5, 3};
        return true;
    };
    const SparsePlanner outside = [](uint32_t w, uint32_t h, SparsePicture& plan) {
        plan.bandRows = 4;
        plan.bands.assign((h + 3) / 4, {});
        plan.bands[1].columns = {w};
        return true;
    };
    for (const SparsePlanner& p : {declines, unsorted, outside}) {
        SparsePicture got;
        ASSERT_TRUE(LoadImageFileSparse(colour, p, got));
        EXPECT_FALSE(got.IsSparse());
        EXPECT_TRUE(got.whole.SameContent(whole));
    }

    // Files that cannot be decoded fail as LoadImageFile does.
    const Bytes full = EncodeJpeg(TestPicture(30, 20), 90, false);
    const std::string truncated =
        WriteScratch("cut.jpg", Bytes(full.begin(), full.begin() + full.size() / 2));
    SparsePicture got;
    EXPECT_FALSE(LoadImageFileSparse(truncated, ScatteredPlan(4, 1), got));
    // Even when every kept row lies well above the point where the file ends.
    const Bytes tall = EncodeJpeg(TestPicture(30, 400), 90, false);
    const std::string tallCut =
        WriteScratch("tallcut.jpg", Bytes(tall.begin(), tall.begin() + tall.size() * 3 / 4));
    const SparsePlanner topOnly = [](uint32_t, uint32_t h, SparsePicture& plan) {
        plan.bandRows = 4;
        plan.bands.assign((h + 3) / 4, {});
        plan.bands[0].columns = {0, 1, 2};
        return true;
    };
    EXPECT_FALSE(LoadImageFileSparse(tallCut, topOnly, got));
    EXPECT_FALSE(
        LoadImageFileSparse((test::ScratchDir() / "none.jpg").string(), ScatteredPlan(4, 1), got));
}

}  // namespace
}  // namespace pelorin
