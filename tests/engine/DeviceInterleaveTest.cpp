// The picture at a device resolution: lens pitch and view order per device
// line, the alignment strip, the reduced computation against a plain
// per-pixel one, bands against the whole picture, and the whole job on a
// project's files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "DeviceInterleave.h"
#include "DevicePrintGeometry.h"
#include "InterleaveGeometry.h"
#include "InterleaveKernels.h"
#include "JpegTestFile.h"
#include "ParallelRows.h"
#include "PrepareView.h"
#include "PrintProject.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

DevicePrintRequest Request(int views, float lpi, double dpi, float W, float H, float m, bool flip) {
    return DevicePrintRequest{views, W, H, lpi, m, flip, dpi};
}

// The lens of a device line and its view slot, recomputed from the phase.
struct Phase {
    long lens;
    int view;
};
Phase PhaseOf(int line, float lpi, double dpi, int N) {
    const double p = (line + 0.5) * lpi / dpi;
    const long lens = static_cast<long>(std::floor(p));
    const int slot = std::min(N - 1, static_cast<int>((p - lens) * N));
    return {lens, N - 1 - slot};
}

TEST(DevicePrintGeometry, LensPitchAndViewOrderAcrossResolutions) {
    struct Case {
        float lpi;
        double dpi;
        int N;
        bool flip;
        float W, H, m;
    } cases[] = {
        {60, 720, 8, false, 20, 15, 5},       // 1.5 columns per view
        {60.12f, 720, 8, false, 20, 15, 0},   // a measured, fractional pitch
        {62.4f, 1440, 12, false, 14, 10, 3},  // 1.92 columns per view
        {40, 600, 5, true, 10, 12, 4},        // Flip: rows
        {75.3f, 2400, 3, false, 7, 5, 0},
        {100, 300, 4, false, 10, 10, 2},  // 0.75: some views get no column under a lens
        {20, 9600, 40, true, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "lpi " << c.lpi << " dpi " << c.dpi << " N " << c.N << " flip " << c.flip);
        const DevicePrintRequest r = Request(c.N, c.lpi, c.dpi, c.W, c.H, c.m, c.flip);
        const DevicePrintGeometry g = ComputeDevicePrintGeometry(r);
        ASSERT_TRUE(g.ok) << g.message;
        // The physical size is (W + m/10) x H (3D) as corrected, within a device pixel.
        const double cm = 2.54 / c.dpi;
        const double marginCm = g.marginMm * 0.1;
        EXPECT_NEAR(g.width * cm, g.widthCm + (c.flip ? 0 : marginCm), cm / 2 + 1e-9);
        EXPECT_NEAR(g.height * cm, g.heightCm + (c.flip ? marginCm : 0), cm / 2 + 1e-9);
        EXPECT_DOUBLE_EQ(g.pixelsPerLens, c.dpi / c.lpi);

        const std::vector<LensLine> lines = DeviceLensLines(r, g);
        ASSERT_EQ(lines.size(), size_t(c.flip ? g.height : g.width));
        // Lenses across the print: the physical size times lpi, within one.
        const double across = (c.flip ? g.height : g.width) / c.dpi;
        const long lenses = PhaseOf(int(lines.size()) - 1, c.lpi, c.dpi, c.N).lens + 1;
        EXPECT_NEAR(double(lenses), across * c.lpi, 1.0);
        EXPECT_EQ(g.nL, int(std::trunc(c.lpi * 0.39370078f * (c.flip ? c.H : c.W))));

        // Per whole lens under the views: each view's lines form one run in the
        // order N-1 .. 0, floor or ceil of dpi / (lpi N) lines long.
        const double perView = c.dpi / (c.lpi * c.N);
        std::map<long, std::vector<int>> runs;  // lens -> lines per view
        std::map<long, std::vector<int>> order;
        for (size_t l = 0; l < lines.size(); ++l) {
            const Phase ph = PhaseOf(int(l), c.lpi, c.dpi, c.N);
            const LensLine& line = lines[l];
            if (ph.lens < g.marginLenses) {
                const int expected = ph.lens + 1 <= g.stripLenses
                                         ? (ph.view < c.N / 2 ? LensLine::kBlue : LensLine::kRed)
                                         : LensLine::kBlack;
                ASSERT_EQ(line.view, expected) << "margin line " << l;
                continue;
            }
            if (ph.lens >= g.marginLenses + g.nL) {
                EXPECT_EQ(line.view, LensLine::kBlack) << "line " << l;
                continue;
            }
            ASSERT_EQ(line.view, ph.view) << "line " << l;
            EXPECT_NEAR(line.position, ((l + 0.5) * c.lpi / c.dpi - g.marginLenses) / g.nL, 1e-9);
            auto& count = runs[ph.lens];
            count.resize(size_t(c.N));
            ++count[size_t(line.view)];
            auto& seen = order[ph.lens];
            if (seen.empty() || seen.back() != line.view)
                seen.push_back(line.view);
        }
        const long first = g.marginLenses + 1, last = g.marginLenses + g.nL - 2;
        ASSERT_LT(first, last);
        for (long lens = first; lens <= last; ++lens) {
            for (int j = 0; j < c.N; ++j) {
                const int n = runs[lens][size_t(j)];
                EXPECT_TRUE(n == int(std::floor(perView)) || n == int(std::ceil(perView)))
                    << "lens " << lens << " view " << j << ": " << n;
            }
            const std::vector<int>& seen = order[lens];
            for (size_t i = 1; i < seen.size(); ++i)
                ASSERT_LT(seen[i], seen[i - 1]) << "lens " << lens;
        }
    }
}

TEST(DevicePrintGeometry, RefusalsAndWholeLensesKept) {
    EXPECT_EQ(ComputeDevicePrintGeometry(Request(3, 60, 5, 10, 10, 0, false)).message,
              kDpiRangeMessage);
    EXPECT_EQ(ComputeDevicePrintGeometry(Request(3, 60, 1e5, 10, 10, 0, false)).message,
              kDpiRangeMessage);
    EXPECT_EQ(ComputeDevicePrintGeometry(Request(3, 0, 720, 10, 10, 0, false)).message,
              kNonPositiveValuesMessage);
    EXPECT_EQ(ComputeDevicePrintGeometry(Request(3, 60, 720, 0.01f, 10, 0, false)).message,
              kBelowOneLensMessage);
    EXPECT_EQ(ComputeDevicePrintGeometry(Request(3, 60, 9600, 5000, 1, 0, false)).message,
              kTooLargeMessage);
    const DevicePrintGeometry none =
        ComputeDevicePrintGeometry(Request(0, 60, 720, 10, 10, 0, false));
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.message.empty());

    // A size the interleave already corrected keeps its lenses and margin, and
    // the same corrections as the interleave computation for a fresh size.
    for (float W : {10.0f, 13.7f, 33.3f, 99.9f}) {
        const DevicePrintGeometry g =
            ComputeDevicePrintGeometry(Request(4, 60.12f, 720, W, 8, 5, false));
        ASSERT_TRUE(g.ok);
        const InterleaveGeometry existing =
            ComputeInterleaveGeometry({4, 100, 100, W, 8, 60.12f, 5, false});
        EXPECT_EQ(g.nL, existing.nL);
        EXPECT_EQ(g.widthCm, existing.widthCm);
        EXPECT_EQ(g.heightCm, existing.heightCm);
        EXPECT_EQ(g.marginMm, existing.marginMm);
        EXPECT_EQ(g.stripLenses, existing.marginLenses);
        const DevicePrintGeometry again = ComputeDevicePrintGeometry(
            Request(4, 60.12f, 720, g.widthCm, g.heightCm, g.marginMm, false));
        EXPECT_EQ(again.nL, g.nL);
        EXPECT_EQ(again.marginMm, g.marginMm);
        EXPECT_EQ(again.marginLenses, g.marginLenses);
        EXPECT_EQ(again.width, g.width);
    }
}

CImage Noise(int w, int h, int seed) {
    CImage img(w, h, 24);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelFast(x, y, rng() & 0xFFFFFF);
    return img;
}

std::vector<uint8_t> Computed(const DeviceInterleaver& interleaver, int bandRows,
                              int* calls = nullptr) {
    MemoryRowSink sink;
    EXPECT_TRUE(interleaver.Write(sink, bandRows));
    EXPECT_TRUE(sink.finished);
    if (calls)
        *calls = sink.calls;
    return sink.pixels;
}

TEST(DeviceInterleaver, BandsAndReductionsEqualThePlainPerPixelPicture) {
    // Small chunks, so that the rows of a band are shared between threads.
    const ParallelLimits saved = GetParallelLimits();
    SetParallelLimits({0, 64});
    struct Case {
        int N;
        float lpi;
        double dpi;
        float W, H, m;
        bool flip;
    } cases[] = {
        {3, 20, 150, 6, 4, 5, false},
        {4, 25.4f, 200, 5, 6, 8, true},
        {5, 33.3f, 97, 7, 3, 0, false},
        {2, 30, 300, 3, 4, 2, true},
        // Flip narrower than some views (kept as device rows) and wider than
        // others (kept as their columns, sampled along later).
        {4, 20, 40, 5, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.N << " views, flip " << c.flip);
        const DevicePrintRequest r = Request(c.N, c.lpi, c.dpi, c.W, c.H, c.m, c.flip);
        const DevicePrintGeometry g = ComputeDevicePrintGeometry(r);
        ASSERT_TRUE(g.ok);
        // Views of different sizes, smaller and larger than the print, one missing.
        std::vector<CImage> views;
        for (int j = 0; j < c.N; ++j)
            views.push_back(j == 1 ? CImage() : Noise(40 + 37 * j, 90 - 13 * j, j + 7));
        DeviceInterleaver interleaver(r, g);
        for (int j = 0; j < c.N; ++j)
            interleaver.AddView(j, views[size_t(j)]);
        const std::vector<uint8_t> reference = DeviceInterleaveReference(r, g, views);
        int calls = 0;
        const std::vector<uint8_t> whole = Computed(interleaver, g.height, &calls);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(whole == reference);
        for (int band : {1, 7, g.height - 1}) {
            EXPECT_TRUE(Computed(interleaver, band, &calls) == whole) << "band " << band;
            EXPECT_EQ(calls, (g.height + band - 1) / band);
        }
        // A view given again replaces what it showed: black when unreadable,
        // another picture's lines otherwise (the first view's lie among the
        // other views' rows, the last's apart).
        for (const int j : {0, c.N - 1}) {
            views[size_t(j)] = CImage();
            interleaver.AddView(j, views[size_t(j)]);
            EXPECT_TRUE(Computed(interleaver, 0) == DeviceInterleaveReference(r, g, views));
            views[size_t(j)] = Noise(40 + 37 * j, 90 - 13 * j, j + 70);
            interleaver.AddView(j, views[size_t(j)]);
            EXPECT_TRUE(Computed(interleaver, 0) == DeviceInterleaveReference(r, g, views));
        }
    }
    SetParallelLimits(saved);
}

// Flip keeps a view's lines as device rows, or as the view's columns when
// the print is wider; a view given again may change from one to the other.
TEST(DeviceInterleaver, FlipViewsKeptEitherWayAndGivenAgain) {
    const DevicePrintRequest r = Request(3, 20, 40, 5, 4, 2, true);
    const DevicePrintGeometry g = ComputeDevicePrintGeometry(r);
    ASSERT_TRUE(g.ok);
    const int narrow = g.width / 2, wide = g.width * 2;
    std::vector<CImage> views = {Noise(narrow, 60, 1), Noise(wide, 70, 2), Noise(wide, 50, 3)};
    DeviceInterleaver interleaver(r, g);
    for (int j = 0; j < 3; ++j)
        interleaver.AddView(j, views[size_t(j)]);
    EXPECT_TRUE(Computed(interleaver, 5) == DeviceInterleaveReference(r, g, views));
    for (const int width : {wide, narrow, wide}) {
        views[0] = Noise(width, 80, width);
        interleaver.AddView(0, views[0]);
        EXPECT_TRUE(Computed(interleaver, 5) == DeviceInterleaveReference(r, g, views))
            << "view 0 given again " << width << " pixels wide";
    }
}

// Each view a flat colour: every device line shows its view's colour, the
// margin its strip colour, whatever the views' sizes.
TEST(DeviceInterleaver, EveryLineShowsItsViewOrItsStripColour) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "Flip" : "3D");
        const int N = 6;
        const DevicePrintRequest r = Request(N, 30.5f, 400, 6, 5, 7, flip);
        const DevicePrintGeometry g = ComputeDevicePrintGeometry(r);
        ASSERT_TRUE(g.ok);
        ASSERT_GT(g.stripLenses, 2);
        DeviceInterleaver interleaver(r, g);
        auto colour = [](int j) { return uint32_t(0x102030 * (j + 1)); };
        for (int j = 0; j < N; ++j)
            interleaver.AddView(j, CImage(50 + j, 30 + 2 * j, 24, colour(j)));
        const std::vector<uint8_t> pixels = Computed(interleaver, 0);
        const std::vector<LensLine> lines = DeviceLensLines(r, g);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int l = flip ? y : x;
                const int view = lines[size_t(l)].view;
                const uint32_t expected = view >= 0                 ? colour(view)
                                          : view == LensLine::kBlue ? kStripBlue
                                          : view == LensLine::kRed  ? kStripRed
                                                                    : 0u;
                const uint8_t* p = &pixels[(size_t(y) * g.width + x) * 3];
                ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), expected)
                    << "x " << x << " y " << y;
            }
        // The first marked lens: views j < N div 2 (blue) at its end.
        const int firstRed = 0, lastBlue = int(std::floor(g.pixelsPerLens - 0.5));
        EXPECT_EQ(lines[size_t(firstRed)].view, LensLine::kRed);
        EXPECT_EQ(lines[size_t(lastBlue)].view, LensLine::kBlue);
    }
}

class DeviceInterleaveJob : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / "device-interleave-job";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DeviceInterleaveJob, ProjectViewsArePreparedAndUnreadableOnesStayBlack) {
    PrintProject p;
    const int N = 4;
    for (int j = 0; j < N; ++j) {
        const std::string path = (dir_ / ("v" + std::to_string(j) + ".bmp")).string();
        ASSERT_TRUE(CImage(120, 90, 24, 0x204060u + 0x200000u * j).Save(path));
        ASSERT_EQ(p.AddView(path, "v"), 0);
    }
    p.sub = {0, 0, p.previewWidth, p.previewHeight};
    fs::remove(p.views[2].path);
    RecordingMessageSink messages;
    const DevicePrintRequest r = Request(N, 30, 240, 6, 4, 0, false);
    MemoryRowSink sink;
    const DeviceInterleaveOutcome o = InterleaveAtResolution(p, r, sink, nullptr, 5);
    ASSERT_TRUE(o.computed);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
    EXPECT_EQ(sink.width, o.geometry.width);
    EXPECT_EQ(sink.height, o.geometry.height);
    EXPECT_EQ(sink.dpi, 240.0);
    const std::vector<LensLine> lines = DeviceLensLines(r, o.geometry);
    const int y = sink.height / 2;
    for (int x = 0; x < sink.width; ++x) {
        const uint8_t* px = &sink.pixels[(size_t(y) * sink.width + x) * 3];
        const int view = lines[size_t(x)].view;
        // The flat views come back flat (the fit's black bars lie outside the
        // middle row); the unreadable view's lines are black.
        const uint32_t expected = view == 2 ? 0u : 0x204060u + 0x200000u * view;
        ASSERT_EQ(uint32_t(px[0] << 16 | px[1] << 8 | px[2]), expected) << "x " << x;
    }

    // A refused resolution: its message, nothing handed to the sink.
    MemoryRowSink untouched;
    messages.messages.clear();
    EXPECT_FALSE(
        InterleaveAtResolution(p, Request(N, 30, 1, 6, 4, 0, false), untouched, nullptr).computed);
    EXPECT_EQ(messages.messages, std::vector<std::string>{kDpiRangeMessage});
    EXPECT_EQ(untouched.width, 0);
}

// Views prepared only at the pixels their lines read give the picture the
// plain per-pixel computation gives from the whole preparations: odd sizes,
// shifts, zooms and rotations, contrast and brightness, both orientations,
// JPEG views decoded in part and other files decoded whole, and one view that
// needs the whole preparation (slot 3 zoomed).
TEST_F(DeviceInterleaveJob, ViewsPreparedInPartGiveTheWholePreparationsPicture) {
    const ParallelLimits saved = GetParallelLimits();
    SetParallelLimits({0, 256});
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "Flip" : "3D");
        PrintProject p;
        const int N = 5;
        for (int j = 0; j < N; ++j) {
            const CImage picture = Noise(301 + 20 * j, 203 + 7 * j, j + 3);
            const bool jpeg = j % 2 == 0;
            const std::string path =
                (dir_ / ("p" + std::to_string(j) + (jpeg ? ".jpg" : ".bmp"))).string();
            ASSERT_TRUE(jpeg ? test::WriteJpegFile(path, picture) : picture.Save(path));
            ASSERT_EQ(p.AddView(path, "v"), 0);
        }
        p.sub = {25, 30, 445, 350};
        ViewEntry* v = p.views.data();
        v[1].posx[1] = 3;
        v[1].posy[2] = -2;
        v[2].angle[1] = 0.01f;
        v[2].zoom[1] = 1.02f;
        v[3].contrast = 1.3f;
        v[3].brightness = -12;
        v[3].angle[2] = -0.0035f;
        v[4].zoom[3] = 1.05f;  // slot 3 zoomed: the whole preparation
        const DevicePrintRequest r = Request(N, 27.3f, 150, 5, 4, 3, flip);
        MemoryRowSink sink;
        const DeviceInterleaveOutcome o = InterleaveAtResolution(p, r, sink, nullptr, 7);
        ASSERT_TRUE(o.computed);
        EXPECT_EQ(o.viewsInPart, N - 1);
        std::vector<CImage> prepared;
        for (int j = 0; j < N; ++j)
            prepared.push_back(PrepareView(p, p.views[size_t(j)]));
        EXPECT_TRUE(sink.pixels == DeviceInterleaveReference(r, o.geometry, prepared));
    }
    SetParallelLimits(saved);
}

}  // namespace
}  // namespace pelorin