// The views of made scenes against the pictures they must be: the square and
// the background moved by the formula's amounts (whole and fractional),
// nearer surfaces in front, the holes behind the square filled with
// background, a slanted plane stretched without seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "DepthScenes.h"
#include "DepthViews.h"
#include "DepthWarp.h"

namespace pelorin::depth::test {
namespace {

enum class Truth { Known, Hole, Unsure };

struct Expected {
    Truth truth = Truth::Unsure;
    Rgb colour{};
};

// What view i must show at each pixel of row y: the square where its moved
// picture lands, else the moved background where the photograph showed it
// (moved by a fraction of a pixel, the photograph's neighbours mix).
// A hole where the background was hidden behind the square (the disoccluded
// strip) or lies beyond the photograph's edge; unsure across the square's
// edges, where a pixel mixes both.
std::vector<Expected> ExpectedRow(const SquareScene& s, const CImage& photo,
                                  const DepthViewPlan& plan, int i, uint32_t y) {
    const double squareShift = FormulaShift(i, plan.views, plan.parallax, s.squareLevel, plan.key);
    const double backShift =
        FormulaShift(i, plan.views, plan.parallax, s.backgroundLevel, plan.key);
    const bool squareRow = y >= s.y0 && y < s.y1;
    std::vector<Expected> row(s.width);
    for (uint32_t u = 0; u < s.width; ++u) {
        const double xs = u - squareShift, xb = u - backShift;
        const bool onSquare = squareRow && xs >= s.x0 && xs <= s.x1 - 1.0;
        const bool nearSquare = squareRow && xs >= s.x0 - 1.0 && xs < s.x1;
        const bool hidden = squareRow && xb > s.x0 - 1.0 && xb < s.x1;
        const bool outside = xb < 0 || xb > s.width - 1.0;
        if (onSquare)
            row[u] = {Truth::Known, Sample(photo, xs, y)};
        else if (nearSquare)
            row[u] = {Truth::Unsure, {}};
        else if (hidden || outside)
            row[u] = {Truth::Hole, {}};
        else
            row[u] = {Truth::Known, Sample(photo, xb, y)};
    }
    return row;
}

// True where the pixel and both its neighbours are of that truth.
bool WellInside(const std::vector<Expected>& row, uint32_t u, Truth truth) {
    return row[u].truth == truth && (u == 0 || row[u - 1].truth == truth) &&
           (u + 1 == row.size() || row[u + 1].truth == truth);
}

Rgb PixelAt(const CImage& view, uint32_t x, uint32_t y) {
    const uint8_t* p = view.Row(y) + 3 * x;
    return {double(p[2]), double(p[1]), double(p[0])};
}

double Distance(const Rgb& a, const Rgb& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

bool IsBackgroundColour(const Rgb& c) {
    // Background: red 20..80, green 70..170, blue 100..200; the square's red
    // is 160 and more, black and magenta are neither.
    return c.r >= 19 && c.r <= 81 && c.g >= 69 && c.g <= 171 && c.b >= 99 && c.b <= 201;
}

struct SquareCase {
    const char* name;
    int views;
    double parallax, key;
};

void PrintTo(const SquareCase& c, std::ostream* os) {
    *os << c.name;
}

class SquareSceneViews : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareSceneViews, EveryViewIsTheMovedPictureWithHolesOfBackground) {
    const SquareCase& c = GetParam();
    const SquareScene s;
    const DepthScene scene = s.Scene();
    const DepthViewPlan plan{c.views, c.parallax, c.key};
    uint64_t checked = 0, total = 0, holesChecked = 0;
    for (int i = 0; i < plan.views; ++i) {
        CImage view;
        const uint64_t holes = MakeDepthView(scene, plan, i, view);
        ASSERT_EQ(view.GetWidth(), s.width);
        uint64_t unknown = 0;
        for (uint32_t y = 0; y < s.height; ++y) {
            const std::vector<Expected> row = ExpectedRow(s, scene.photo, plan, i, y);
            for (uint32_t u = 0; u < s.width; ++u) {
                ++total;
                unknown += row[u].truth != Truth::Known;
                const Rgb got = PixelAt(view, u, y);
                if (WellInside(row, u, Truth::Known)) {
                    ++checked;
                    ASSERT_LE(Distance(got, row[u].colour), 1.0)
                        << "view " << i << " at " << u << "," << y;
                } else if (WellInside(row, u, Truth::Hole)) {
                    // The background's texture, never black, magenta or the
                    // square's colours.
                    ++holesChecked;
                    EXPECT_TRUE(IsBackgroundColour(got))
                        << "view " << i << " hole at " << u << "," << y << ": " << got.r << " "
                        << got.g << " " << got.b;
                }
            }
        }
        // Holes are made only where the truth is unknown.
        EXPECT_LE(holes, unknown) << "view " << i;
    }
    EXPECT_GT(checked, total * 85 / 100);
    EXPECT_GT(holesChecked, 0u);
}

TEST_P(SquareSceneViews, SquareAndBackgroundMoveByTheFormulaNearLeftAsViewsGoOn) {
    const SquareCase& c = GetParam();
    const SquareScene s;
    const DepthScene scene = s.Scene();
    const DepthViewPlan plan{c.views, c.parallax, c.key};
    const uint32_t y = (s.y0 + s.y1) / 2;
    double previousEdge = 1e9;
    for (int i = 0; i < plan.views; ++i) {
        CImage view;
        MakeDepthView(scene, plan, i, view);
        // The square's left edge: the first red pixel of the middle row.
        uint32_t edge = 0;
        while (edge < s.width && PixelAt(view, edge, y).r < 150)
            ++edge;
        const double shift = FormulaShift(i, plan.views, plan.parallax, s.squareLevel, plan.key);
        EXPECT_NEAR(edge, std::ceil(s.x0 + shift - 1e-9), 1.0) << "view " << i;
        EXPECT_LT(edge, previousEdge) << "the square nearer than the key moves left";
        previousEdge = edge;
        // A background pixel far from the square, in a row without it.
        const double back = FormulaShift(i, plan.views, plan.parallax, s.backgroundLevel, plan.key);
        const uint32_t u = 20;
        EXPECT_LE(Distance(PixelAt(view, u, 2), Sample(scene.photo, u - back, 2)), 1.0)
            << "view " << i;
    }
}

const SquareCase kSquareCases[] = {
    // The key at the background's depth: the background stays still and the
    // square moves by 6 pixels a view.
    {"keyOnBackground", 5, 60.0, 77.0},
    // Both move, in opposite directions: square -6, background +3 a view.
    {"keyBetween", 5, 60.0, 128.0},
    // Fractions of a pixel: 37 pixels over 3 steps.
    {"fractionalShifts", 4, 37.0, 140.0},
    // Many views close together: holes narrower than a pixel in neighbours.
    {"manyViews", 9, 24.0, 100.0},
};

INSTANTIATE_TEST_SUITE_P(Depth, SquareSceneViews, testing::ValuesIn(kSquareCases),
                         [](const testing::TestParamInfo<SquareCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(DepthWarp, KeyDepthStaysExactlyWhereItIs) {
    const SquareScene s;
    const DepthScene scene = s.Scene();
    const DepthViewPlan plan{6, 50.0, double(s.backgroundLevel)};
    for (int i = 0; i < plan.views; ++i) {
        CImage view;
        MakeDepthView(scene, plan, i, view);
        for (uint32_t y : {0u, 2u, s.height - 1})
            for (uint32_t x = 0; x < s.width; ++x)
                ASSERT_EQ(view.GetPixelFast(x, y), scene.photo.GetPixelFast(x, y))
                    << "view " << i << " at " << x << "," << y;
    }
}

// A plane slanted from far on the left to near on the right (depth 40 + x):
// every view is the photograph stretched or squeezed evenly, every pixel
// drawn, none torn apart or beaten against the pixel grid.
TEST(DepthWarp, SlantedPlaneIsStretchedWithoutSeams) {
    const uint32_t width = 200, height = 6;
    DepthScene scene;
    scene.photo = CImage(width, height, 24);
    scene.field.width = width;
    scene.field.height = height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            scene.photo.SetPixelFast(x, y, Pack(Background(x, y)));
            scene.field.levels.push_back((40 + x) * kLevelsPerGrey);
        }
    const DepthViewPlan plan{5, 60.0, 140.0};
    for (int i = 0; i < plan.views; ++i) {
        CImage view;
        MakeDepthView(scene, plan, i, view);
        // t = x + shift(40 + x) is linear in x: x = (u - b) / m.
        const double m = 1.0 + FormulaShift(i, plan.views, plan.parallax, 1.0, 0.0);
        const double b = FormulaShift(i, plan.views, plan.parallax, 40.0, plan.key);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t u = 0; u < width; ++u) {
                const double x = (u - b) / m;
                if (x < 0.0 || x > width - 1.0)
                    continue;
                ASSERT_LE(Distance(PixelAt(view, u, y), Sample(scene.photo, x, y)), 1.0)
                    << "view " << i << " at " << u << "," << y;
            }
    }
}

// Rows of random depths and colours: whatever the depths, every pixel of a
// view is drawn or filled (nothing left as it was), and the centre view of an
// odd count is the photograph.
TEST(DepthWarp, RandomRowsLeaveNoPixelUndrawn) {
    std::srand(7);
    const uint32_t width = 300;
    std::vector<uint8_t> source(3 * width), target(3 * width);
    std::vector<uint16_t> depth(width);
    WarpScratch scratch;
    for (int trial = 0; trial < 50; ++trial) {
        for (auto& v : source)
            v = static_cast<uint8_t>(std::rand() % 200 + 20);
        // Runs of equal depth with jumps, as objects give.
        uint16_t level = 0;
        for (uint32_t x = 0; x < width; ++x) {
            if (std::rand() % 12 == 0)
                level = static_cast<uint16_t>(std::rand() % 65536);
            depth[x] = level;
        }
        const ViewShift shifts[] = {ShiftForView(0, 3, 80.0, 128.0),
                                    ShiftForView(2, 3, 80.0, 128.0)};
        for (const ViewShift& shift : shifts) {
            std::fill(target.begin(), target.end(), 0);
            WarpRow(source.data(), depth.data(), width, shift, target.data(), scratch);
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_TRUE(target[3 * x] | target[3 * x + 1] | target[3 * x + 2])
                    << "trial " << trial << " pixel " << x;
        }
        WarpRow(source.data(), depth.data(), width, ShiftForView(1, 3, 80.0, 128.0), target.data(),
                scratch);
        ASSERT_EQ(source, target);
    }
}

}  // namespace
}  // namespace pelorin::depth::test
