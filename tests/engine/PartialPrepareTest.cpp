// The prepared view computed only where the strip reads it, held to the bytes
// of the plain step-by-step preparation: on every pixel (the whole view, as
// PrepareView makes it too), and through the strip resampling for 3D and Flip
// with 1 to 8 views.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "AlignmentCases.h"
#include "CoordinateTransform.h"
#include "InterleaveGeometry.h"
#include "PartialPrepare.h"
#include "PrepareView.h"
#include "PrintProject.h"
#include "ProjectFixtures.h"

namespace pelorin {
namespace {

// Noise over gradients, so that every interpolation weight shows in the bytes
// (pixels asked for row by row).
std::function<uint32_t(int, int)> NoiseOver(int w, int h, unsigned seed) {
    return [w, h, rng = std::mt19937(seed)](int x, int y) mutable {
        return uint32_t(((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (rng() & 0xFF));
    };
}

CImage NoisePicture(test::PictureSize size, unsigned seed) {
    return test::Picture(size, NoiseOver(size.w, size.h, seed));
}

// The plain preparation of picture (written to a file in dir for it).
CImage ReferenceOf(const PrintProject& project, ViewEntry view, const CImage& picture,
                   const test::TempFolder& dir) {
    view.path = test::WriteBmp(dir, "view.bmp", picture);
    return PrepareViewReference(project, view);
}

// Every column and row of a w x h picture.
PixelReads Everything(uint32_t w, uint32_t h) {
    PixelReads all;
    for (uint32_t x = 0; x < w; ++x)
        all.columns.push_back(x);
    for (uint32_t y = 0; y < h; ++y)
        all.rows.push_back(y);
    return all;
}

TEST(PartialPrepare, EveryPixelEqualsTheWholePreparation) {
    const test::TempFolder dir;
    for (const test::AlignmentCase& c : test::AlignmentCases()) {
        SCOPED_TRACE(c.what);
        const PrintProject project = test::ProjectOf(c);
        const ViewEntry view = test::ViewOf(c);
        const CImage picture = NoisePicture(c.picture, 7);
        const ViewAlignment al =
            AlignmentOf(project, view, picture.GetWidth(), picture.GetHeight());
        const bool inPart = c.road == test::Road::InPart;
        ASSERT_EQ(CanPrepareInPart(picture, al), inPart);
        if (!inPart)
            continue;
        const CImage whole = ReferenceOf(project, view, picture, dir);
        CImage adjusted(picture);
        ApplyIntensity(view, adjusted);
        PartialPicture part;
        ASSERT_TRUE(
            PrepareInPart(adjusted, al, Everything(PreparedWidth(al), PreparedHeight(al)), part));
        ASSERT_EQ(whole.GetWidth(), part.width);
        ASSERT_EQ(whole.GetHeight(), part.height);
        EXPECT_TRUE(part.pixels.SameContent(whole));
        // The whole view as the preparation makes it: the same part, in one picture.
        CImage wholeAtOnce;
        ASSERT_TRUE(PrepareWhole(adjusted, al, wholeAtOnce));
        EXPECT_TRUE(wholeAtOnce.SameContent(whole));
        EXPECT_TRUE(PrepareDecodedView(project, view, true, CImage(picture)).SameContent(whole));
    }
}

// The whole view's steps come as its passes end, not together at the end:
// step 2 once the picture is no longer read (the caller may then decode the
// next file into the memory it held), step 5 once the zone is in place.
TEST(PartialPrepare, WholeViewReportsEachPassAsItEnds) {
    struct Case {
        const char* what;
        void (*adjust)(ViewEntry&);
    } cases[] = {
        {"fit and zone in one window", [](ViewEntry&) {}},
        {"turned: the fit, then the window of the turn",
         [](ViewEntry& v) {
             v.angle[1] = 0.01f;
             v.zoom[1] = 1.02f;
         }},
        {"shifted off the canvas: nothing to compute", [](ViewEntry& v) { v.posx[1] = 5000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintProject project;
        project.sub = {10, 20, 410, 320};
        ViewEntry view;
        c.adjust(view);
        CImage picture = NoisePicture({600, 400}, 3);
        const ViewAlignment al =
            AlignmentOf(project, view, picture.GetWidth(), picture.GetHeight());
        CImage out;
        std::vector<int> steps;
        ASSERT_TRUE(PrepareWhole(std::move(picture), al, out, [&](int step, int total) {
            EXPECT_EQ(total, 5);
            if (step == 2) {
                EXPECT_TRUE(picture.IsEmpty());
                EXPECT_TRUE(out.IsEmpty());
            }
            if (step == 5) {
                EXPECT_EQ(out.GetWidth(), PreparedWidth(al));
            }
            steps.push_back(step);
        }));
        EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5}));
    }
}

// The interleave's strip resampling of a pw x ph prepared view.
struct StripScale {
    int width, height;
    double cx, cy, scaleX, scaleY;
};
StripScale StripOf(double pw, double ph, const InterleaveGeometry& g, bool flip, int zoneW,
                   int zoneH) {
    const double lines = double(g.n) * g.nL;
    return {g.stripWidth,
            g.stripHeight,
            (pw - 1) * 0.5,
            ph * 0.5,
            flip ? zoneW / (pw - 1) : lines / (pw - 1),
            flip ? lines / ph : zoneH / ph};
}

// The rows PrepareInPart hands over, gathered into a picture laid out like
// PartialPicture::pixels; false when it fails or hands a row twice or never,
// or (withNext) when the row after a run is not that row.
template <class Picture>
bool GatherRows(const Picture& picture, const ViewAlignment& al, const PixelReads& at, CImage& out,
                bool withNext = false) {
    const uint32_t cols = uint32_t(at.columns.size()), rows = uint32_t(at.rows.size());
    out = CImage(cols, rows, 24);
    std::vector<std::atomic<int>> handed(rows);
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> next;
    const bool ok = PrepareInPart(
        picture, al, at,
        [&](uint32_t k0, uint32_t k1, const uint8_t* src, size_t stride) {
            for (uint32_t k = k0; k < k1; ++k, src += stride) {
                ++handed[k];
                std::memcpy(out.Row(k), src, size_t{cols} * 3);
            }
            if (withNext && k1 < rows) {
                std::lock_guard<std::mutex> hold(lock);
                next.emplace_back(k1, std::vector<uint8_t>(src, src + size_t{cols} * 3));
            }
        },
        withNext);
    for (const auto& h : handed)
        if (h != 1)
            return false;
    for (const auto& [k, bytes] : next)
        if (std::memcmp(out.Row(k), bytes.data(), bytes.size()) != 0)
            return false;
    return ok;
}

TEST(PartialPrepare, StripFromTheReadPixelsEqualsTheStripOfTheWholeView) {
    struct Lens {
        int views;
        bool flip;
        float lpi, widthCm, heightCm, marginMm;
    } lenses[] = {
        {1, false, 20, 5, 3, 0},          {2, false, 62.4f, 3, 4, 2}, {3, false, 20, 5, 3, 5},
        {4, false, 20, 5.3f, 3.1f, 3.3f}, {5, true, 20, 5, 3, 5},     {6, true, 40, 4, 3, 0},
        {7, false, 60, 4, 6, 1},          {8, false, 10, 6, 5, 10},   {8, true, 10, 6, 2.5f, 0},
    };
    const test::TempFolder dir;
    for (const test::AlignmentCase& c : test::AlignmentCases()) {
        if (c.road != test::Road::InPart)
            continue;
        const PrintProject project = test::ProjectOf(c);
        const ViewEntry view = test::ViewOf(c);
        const CImage picture = NoisePicture(c.picture, 11);
        float zoneH = 0, zoneW = 0;
        MeasureZoneOf(project, picture, zoneH, zoneW);
        const CImage whole = ReferenceOf(project, view, picture, dir);
        CImage adjusted(picture);
        ApplyIntensity(view, adjusted);
        const ViewAlignment al =
            AlignmentOf(project, view, picture.GetWidth(), picture.GetHeight());
        for (const Lens& l : lenses) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << l.views << " views, flip "
                                            << l.flip << ", lpi " << l.lpi);
            const InterleaveRequest request{l.views,    int(zoneW), int(zoneH), l.widthCm,
                                            l.heightCm, l.lpi,      l.marginMm, l.flip};
            const InterleaveGeometry g = ComputeInterleaveGeometry(request);
            ASSERT_TRUE(g.ok) << g.message;
            const StripScale s =
                StripOf(whole.GetWidth(), whole.GetHeight(), g, l.flip, int(zoneW), int(zoneH));
            CImage expected;
            ASSERT_TRUE(CCoordinateTransform::ScaleFixed(whole, expected, s.cx, s.cy, s.width,
                                                         s.height, s.scaleX, s.scaleY, 0));
            PixelReads reads = ScaleFixedReads(whole.GetWidth(), whole.GetHeight(), s.cx, s.cy,
                                               s.width, s.height, s.scaleX, s.scaleY);
            // Across the lenses the strip reads a fraction of the lines.
            const size_t across = l.flip ? reads.rows.size() : reads.columns.size();
            EXPECT_LE(across, 2 * size_t(g.n) * g.nL + 1);
            // The picture decoded in part by the plan of the same reads.
            SparsePicture kept;
            ASSERT_TRUE(PlanPicturePart(picture.GetWidth(), picture.GetHeight(), al, reads,
                                        uint32_t(l.views) * 3 + 1, kept));
            ASSERT_TRUE(CutToPlan(picture, kept));
            ApplyIntensity(view, kept);
            PartialPicture part, partOfKept;
            ASSERT_TRUE(PrepareInPart(kept, al, reads, partOfKept));
            ASSERT_TRUE(PrepareInPart(adjusted, al, std::move(reads), part));
            CImage strip, stripOfKept;
            ASSERT_TRUE(
                ScaleFixedFromPart(part, strip, s.cx, s.cy, s.width, s.height, s.scaleX, s.scaleY));
            ASSERT_TRUE(ScaleFixedFromPart(partOfKept, stripOfKept, s.cx, s.cy, s.width, s.height,
                                           s.scaleX, s.scaleY));
            EXPECT_TRUE(strip.SameContent(expected));
            EXPECT_TRUE(stripOfKept.SameContent(expected));
            // Handed over row by row, the same rows, each once.
            CImage rows, rowsOfKept;
            ASSERT_TRUE(GatherRows(adjusted, al, part.at, rows));
            CImage rowsWithNext;  // and the row after each run, the same again
            ASSERT_TRUE(GatherRows(adjusted, al, part.at, rowsWithNext, true));
            ASSERT_TRUE(GatherRows(kept, al, part.at, rowsOfKept));
            EXPECT_TRUE(rows.SameContent(part.pixels));
            EXPECT_TRUE(rowsOfKept.SameContent(part.pixels));
        }
    }
}

// The plan keeps a fraction of the picture, and a picture missing a pixel the
// preparation reads is refused instead of giving black.
TEST(PartialPrepare, PlannedPictureKeepsWhatIsReadAndNoLess) {
    PrintProject project;
    project.sub = {25, 30, 445, 350};
    ViewEntry view;
    view.angle[2] = 0.0035f;
    const CImage picture = NoisePicture({940, 627}, 5);
    const ViewAlignment al = AlignmentOf(project, view, picture.GetWidth(), picture.GetHeight());
    const uint32_t pw = PreparedWidth(al), ph = PreparedHeight(al);
    // Every 16th column and its neighbour, as a strip of n = 1 reads them.
    PixelReads reads;
    for (uint32_t x = 0; x + 1 < pw; x += 16)
        reads.columns.insert(reads.columns.end(), {x, x + 1});
    reads.rows = Everything(1, ph).rows;
    SparsePicture kept;
    ASSERT_TRUE(PlanPicturePart(picture.GetWidth(), picture.GetHeight(), al, reads, 16, kept));
    size_t keptColumns = 0;
    for (const SparsePicture::Band& band : kept.bands)
        keptColumns += band.columns.size();
    EXPECT_LT(keptColumns, kept.bands.size() * picture.GetWidth() / 3);
    ASSERT_TRUE(CutToPlan(picture, kept));
    PartialPicture part;
    EXPECT_TRUE(PrepareInPart(kept, al, reads, part));

    // One band without one group of neighbouring columns (the plan may keep
    // a column more beside those read, never a group that is not read).
    SparsePicture fewer;
    ASSERT_TRUE(PlanPicturePart(picture.GetWidth(), picture.GetHeight(), al, reads, 16, fewer));
    std::vector<uint32_t>& columns = fewer.bands[fewer.bands.size() / 2].columns;
    size_t begin = columns.size() / 2, end = begin + 1;
    while (begin > 0 && columns[begin - 1] + 1 == columns[begin])
        --begin;
    while (end < columns.size() && columns[end] == columns[end - 1] + 1)
        ++end;
    ASSERT_LT(end - begin, 8u);
    columns.erase(columns.begin() + long(begin), columns.begin() + long(end));
    ASSERT_TRUE(CutToPlan(picture, fewer));
    EXPECT_FALSE(PrepareInPart(fewer, al, reads, part));
    CImage rows;
    EXPECT_FALSE(GatherRows(fewer, al, reads, rows));
}

TEST(PartialPrepare, ResamplingRefusesAPartWithoutThePixelsItReads) {
    const CImage picture = NoisePicture({40, 30}, 3);
    PixelReads reads = ScaleFixedReads(40, 30, 19.5, 15, 10, 30, 10.0 / 39, 1);
    ASSERT_FALSE(reads.columns.empty());
    PartialPicture part;
    part.width = 40;
    part.height = 30;
    part.at = reads;
    part.at.columns.pop_back();
    part.pixels = CImage(uint32_t(part.at.columns.size()), uint32_t(part.at.rows.size()), 24);
    CImage strip;
    EXPECT_FALSE(ScaleFixedFromPart(part, strip, 19.5, 15, 10, 30, 10.0 / 39, 1));
    EXPECT_TRUE(strip.IsEmpty());
}

}  // namespace
}  // namespace pelorin
