// The kernels of the preparation in part: the SSE2 bilinear value and the
// turned rows give the bytes of their plain references, and the turned rows
// report a pixel the picture was not kept at as the reference does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "PartCanvas.h"
#include "PartKernels.h"
#include "TurnedPartRows.h"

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

// A w x h picture of noise over gradients, kept in bands of 8 rows, every
// column but those of `dropped` in band 2 (none when empty).
SparsePicture KeptNoise(uint32_t w, uint32_t h, const std::vector<uint32_t>& dropped) {
    CImage whole(w, h, 24);
    std::mt19937 random(5);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            whole.SetPixelFast(int(x), int(y),
                               ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (random() & 0xFF));
    SparsePicture kept;
    kept.width = w;
    kept.height = h;
    kept.bandRows = 8;
    kept.bands.resize((h + 7) / 8);
    for (size_t b = 0; b < kept.bands.size(); ++b)
        for (uint32_t x = 0; x < w; ++x)
            if (b != 2 || std::find(dropped.begin(), dropped.end(), x) == dropped.end())
                kept.bands[b].columns.push_back(x);
    EXPECT_TRUE(CutToPlan(whole, kept));
    return kept;
}

TEST(PartKernels, TurnedRowsEqualTheReference) {
    struct Case {
        const char* what;
        uint32_t w, h;         // picture
        int canvasW, canvasH;  // the fit: the picture at scale 1 about its centre
        double zoom, angle;
        int64_t shiftX, shiftY;
        std::vector<uint32_t> dropped;
    };
    const Case cases[] = {
        {"even sides: canvas pixels are picture pixels", 200, 120, 200, 160, 1.0, 0.0035, 0, 0, {}},
        {"odd picture height: rows are means of two", 200, 121, 200, 160, 1.0, -0.004, 3, -2, {}},
        {"odd width: columns between picture columns", 201, 121, 230, 150, 1.0, 0.01, 0, 0, {}},
        {"zoom alone, shifted", 200, 120, 200, 160, 1.005, 0.0, 5, 30, {}},
        {"zoom out: black borders", 180, 100, 200, 160, 0.8, 0.02, 0, 0, {}},
        {"turned past a right angle: positions run backwards",
         160,
         160,
         160,
         161,
         0.9,
         2.2,
         0,
         0,
         {}},
        {"shifted partly off the canvas", 200, 120, 200, 160, 1.01, 0.0035, -60, 40, {}},
        {"columns not kept in one band", 200, 121, 200, 160, 1.0, 0.0035, 0, 0, {60, 61, 62, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SparsePicture kept = KeptNoise(c.w, c.h, c.dropped);
        ViewAlignment al;
        al.fit.canvasWidth = c.canvasW;
        al.fit.canvasHeight = c.canvasH;
        al.zoom12 = c.zoom;
        al.angle12 = c.angle;
        al.shiftX = c.shiftX;
        al.shiftY = c.shiftY;
        al.zoneX0 = 4;
        al.zoneY0 = 6;
        al.zoneX1 = c.canvasW - 3;
        al.zoneY1 = c.canvasH - 5;
        // Runs of neighbouring columns, as device lines read them, and rows
        // in runs with gaps.
        PixelReads at;
        for (uint32_t x = 0; x + 3 < PreparedWidth(al); x += 11)
            at.columns.insert(at.columns.end(), {x, x + 1, x + 2});
        for (uint32_t y = 0; y < PreparedHeight(al); ++y)
            if (y % 9 != 4)
                at.rows.push_back(y);
        const CanvasTables tables(c.w, c.h, al.fit);
        const PictureRows picture = RowsOf(kept);
        const PartGeometry g = GeometryOf(al, at, tables.width, tables.height);
        ASSERT_FALSE(g.aligned);
        const size_t rowBytes = at.columns.size() * 3;
        const uint32_t rows = uint32_t(at.rows.size());
        // In runs of 13 rows, as the workers take them.
        auto compute = [&](bool reference, bool& missed) {
            const FittedCanvas canvas(tables, picture);
            std::vector<uint8_t> out(rows * rowBytes, 0xAB);
            for (uint32_t k0 = 0; k0 < rows; k0 += 13) {
                const uint32_t k1 = std::min(rows, k0 + 13);
                std::vector<uint8_t*> at;
                for (uint32_t k = k0; k < k1; ++k)
                    at.push_back(out.data() + k * rowBytes);
                (reference ? TurnedPartRowsReference : TurnedPartRows)(canvas, g, k0, k1,
                                                                       at.data());
            }
            missed = canvas.Missed();
            return out;
        };
        bool missed = false, missedByReference = false;
        const std::vector<uint8_t> fast = compute(false, missed);
        const std::vector<uint8_t> plain = compute(true, missedByReference);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(missed, missedByReference);
        EXPECT_EQ(missed, !c.dropped.empty());
    }
}

}  // namespace
}  // namespace pelorin::part
