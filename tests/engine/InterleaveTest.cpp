// The whole computation on projects of small generated views: results against
// a plain transcription of the algorithm, exports, the anaglyph, and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstdio>

#include "CoordinateTransform.h"
#include "ImageFile.h"
#include "Interleave.h"
#include "PrepareView.h"
#include "PreparedViewExport.h"
#include "PrintProject.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

class InterleaveTest : public testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own directory named after the test, emptied first so files left by an
        // earlier run cannot be picked up as views or counted in the anaglyph test.
        dir_ = fs::path(testing::TempDir()) /
               ("interleave-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A view file with noise over a gradient, different per seed.
    std::string WriteView(int w, int h, int seed) {
        CImage img(w, h, 24);
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.SetPixelFast(x, y,
                                 ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (rng() & 0xFF));
        const std::string path = (dir_ / ("view" + std::to_string(seed) + ".bmp")).string();
        EXPECT_TRUE(img.Save(path));
        return path;
    }
    // The same noise as a JPEG file (4:2:0, as cameras write them).
    std::string WriteJpegView(int w, int h, int seed) {
        // The rows are packed as red, green, blue bytes in the same gradient-plus-noise pattern as
        // WriteView, so a JPEG view and a BMP view are built from comparable content.
        std::vector<uint8_t> rgb;
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgb.insert(rgb.end(),
                           {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(rng() & 0xFF)});
        const std::string path = (dir_ / ("view" + std::to_string(seed) + ".jpg")).string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = JDIMENSION(w);
        cinfo.image_height = JDIMENSION(h);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // Each scanline starts at next_scanline * w * 3 bytes, because every pixel takes three
            // bytes.
            JSAMPROW row = &rgb[size_t{cinfo.next_scanline} * size_t(w) * 3];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(out);
        return path;
    }
    std::string WriteUniform(int w, int h, uint32_t colour, const std::string& name) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(CImage(w, h, 24, colour).Save(path));
        return path;
    }
    // The views are written with seeds 1 to count, so each project view has its own noise.
    void AddViews(PrintProject& p, int count, int w, int h) {
        for (int j = 0; j < count; ++j) {
            ASSERT_EQ(p.AddView(WriteView(w, h, j + 1), "v"), 0);
            ViewEntry& v = p.views[j];
            // Alignment that makes every preparation step do some work.
            v.posx[1] = j % 3 - 1;
            v.posy[2] = (j * 2) % 5 - 2;
            v.angle[1] = 0.01f * (j % 2);
            v.zoom[3] = j == 2 ? 1.02f : 1.0f;
            v.posx[3] = j == 1 ? 2 : 0;
        }
    }

    fs::path dir_;
};

// The computation written out plainly, step by step, with the plain
// per-pixel accessors and resampling copies.
struct Reference {
    bool computed = false;
    float W = 0, H = 0, m = 0;
    CImage image, preview;
};

// The reference leaves computed false when the width road needs more than 21000 columns; otherwise
// it returns the written-back W, H and m with the full image and its preview.
Reference ReferenceInterleave(const PrintProject& p, float W, float H, float lpi, bool flip,
                              float m) {
    Reference r;
    const int N = p.viewCount;
    // Converts lines per inch into lenses per centimetre (1 / 2.54): 20 lpi gives L = 7.874.
    const double L = double(lpi) * double(0.39370078f);
    const double aspect = double(H) / double(W);
    // Lens counts: a size already on whole lenses, written back in single
    // precision, keeps its count.
    const auto whole = [](double lenses) { return std::trunc(lenses * (1 + 1e-6)); };
    float zh = 0, zw = 0;
    // The zone's pixel size bounds n, the number of picture lines per view under each lens.
    MeasureZone(p, zh, zw);
    const int zoneW = int(zw), zoneH = int(zh);
    int n, nL, outW = 0, outH = 0, marginPx;
    if (!flip) {
        // For example, W = 5 and L = 7.874 give 39.37 pixels per centimetre-lens product, so a
        // zone between 118 and 157 pixels wide gives n = 3.
        n = int(std::trunc(zoneW / (L * W)));
        // Only the width road has this limit; a zone too small for one line per lens still gets n
        // = 1.
        if (n * N * W * L > 21000 || n == 0)
            n = 1;
        if (N * n * W * L > 21000)
            return r;
        // With L * W = 39.37 this gives nL = 39, W written back as 39 / 7.874 = 4.953 cm, and outW
        // = N * n * 39, which is 117 for one view at n = 3.
        nL = int(whole(L * W));
        W = float(nL / L);
        H = float(double(W) * aspect);
        outW = int(std::trunc(double(N) * n * nL));
    } else {
        n = int(std::trunc(zoneH / (L * H)));
        if (n == 0)
            n = 1;
        nL = int(whole(L * H));
        H = float(nL / L);
        W = float(double(H) / aspect);
        outH = int(std::trunc(double(N) * n * nL));
    }
    // The margin is counted in whole lenses of m * 0.1 * L, each N * n pixels wide. With m = 5, L
    // = 7.874, N = 3 and n = 3, that is 3 lenses and 27 pixels. The written-back margin is instead
    // whole(L * m) / L, which is 39 / 7.874 = 4.953.
    marginPx = int(whole(m * 0.1 * L)) * N * n;
    m = float(whole(L * m) / L);
    r.W = W, r.H = H, r.m = m, r.computed = true;

    // The margin columns, or rows in Flip, come before the interleaved lines, so the output is
    // marginPx larger across the lenses.
    CImage out = flip ? CImage(zoneW, outH + marginPx, 24) : CImage(outW + marginPx, zoneH, 24);
    for (int j = 0; j < N; ++j) {
        // The first N / 2 views mark the margin in one colour and the rest in the other; with a
        // single view, N / 2 is 0, so only the second colour is used.
        const uint32_t colour = j < N / 2 ? 0x0003E8 : 0xC80000;
        for (int k = 1; k < m * 0.1 * L; ++k)
            for (int c = 1; c <= n; ++c) {
                // For k from 1 up to the margin lens count, j from 0 to N-1, and c from 1 to n,
                // the index covers exactly 0 to marginPx - 1. With N = 3 and n = 3, k = 1 and j =
                // 2 give columns 2 down to 0.
                const int index = (N * k - j) * n - c;
                if (!flip)
                    for (int y = 0; y < int(out.GetHeight()); ++y)
                        out.SetPixelFast(index, y, colour);
                else
                    for (int x = 0; x < int(out.GetWidth()); ++x)
                        out.SetPixelFast(x, index, colour);
            }
    }
    for (int j = 0; j < N; ++j) {
        CImage P = PrepareViewReference(p, p.views[j]);
        CImage strip;
        if (!P.IsEmpty()) {
            const double pw = P.GetWidth(), ph = P.GetHeight();
            // Each prepared view is resampled to n lines for each of the nL lenses across, and to
            // the zone's size along the lenses.
            if (!flip)
                CCoordinateTransform::ScaleFixed(P, strip, (pw - 1) * 0.5, ph * 0.5, n * nL, zoneH,
                                                 double(n) * nL / (pw - 1), zoneH / ph, 0);
            else
                CCoordinateTransform::ScaleFixed(P, strip, (pw - 1) * 0.5, ph * 0.5, zoneW, n * nL,
                                                 zoneW / (pw - 1), double(n) * nL / ph, 0);
        }
        // A view that failed to prepare leaves an empty strip, so its lines keep the canvas's zero
        // pixels.
        for (int k = 1; k <= nL && !strip.IsEmpty(); ++k)
            for (int c = 1; c <= n; ++c) {
                const int s = (k - 1) * n + c - 1, t = marginPx + (N * k - j) * n - c;
                if (!flip)
                    for (int y = 0; y < int(strip.GetHeight()); ++y)
                        out.SetPixelFast(t, y, strip.GetPixelFast(s, y));
                else
                    for (int x = 0; x < int(strip.GetWidth()); ++x)
                        out.SetPixelFast(x, t, strip.GetPixelFast(x, s));
            }
    }
    const int ow = out.GetWidth(), oh = out.GetHeight();
    // The result goes through ScaleFixed at scale 1 about the centre, the same resampling path
    // used for the preview below.
    CCoordinateTransform::ScaleFixed(out, r.image, ow / 2, oh / 2, ow, oh, 1, 1, 0);
    CCoordinateTransform::ScaleFixed(out, r.preview, ow / 2, oh / 2, p.previewWidth,
                                     p.previewHeight, double(p.previewWidth) / ow,
                                     double(p.previewHeight) / oh, 0);
    return r;
}

TEST_F(InterleaveTest, ResultsEqualThePlainComputation) {
    struct Case {
        int views, w, h;
        bool flip;
        float lpi, W, H, m;
    } cases[] = {
        {1, 157, 101, false, 20, 5, 3, 0},     // n = 3: one view's lines reversed per lens
        {3, 157, 101, false, 20, 5, 3, 5},     // with a margin strip
        {2, 211, 333, false, 62.4f, 3, 4, 2},  // a picture taller than the preview
        {5, 157, 101, true, 20, 5, 3, 5},      // Flip, margin rows
        {8, 121, 97, false, 10, 6, 5, 10},          {8, 121, 97, true, 10, 6, 2.5f, 0},
        {4, 157, 101, false, 20, 5.3f, 3.1f, 3.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.views << " views " << c.w << "x" << c.h << " flip " << c.flip);
        PrintProject p;
        AddViews(p, c.views, c.w, c.h);
        // Every case uses the same zone rectangle, so n depends only on lpi and the size entered.
        p.sub = {20, 30, 400, 300};
        const InterleaveOutcome o = ComputeInterleave(p, {c.W, c.H, c.lpi, c.m, c.flip});
        const Reference r = ReferenceInterleave(p, c.W, c.H, c.lpi, c.flip, c.m);
        ASSERT_TRUE(o.computed);
        ASSERT_TRUE(r.computed);
        // Exact float equality is expected because the written-back values come from the same
        // single-precision steps as the reference.
        EXPECT_EQ(o.widthCm, r.W);
        EXPECT_EQ(o.heightCm, r.H);
        EXPECT_EQ(o.marginMm, r.m);
        EXPECT_FALSE(p.resultImage.IsEmpty());
        EXPECT_TRUE(p.resultImage.SameContent(r.image));
        EXPECT_TRUE(p.resultPreview.SameContent(r.preview));
        EXPECT_EQ(o.width, int(p.resultImage.GetWidth()));
        EXPECT_EQ(o.height, int(p.resultImage.GetHeight()));
        // The preview keeps a fixed size whatever the picture's size, including the case where the
        // picture is taller than the preview.
        EXPECT_EQ(p.resultPreview.GetWidth(), 470u);
        EXPECT_EQ(p.resultPreview.GetHeight(), 380u);
    }
}

// JPEG views are decoded keeping only the pixels their strips read: the
// result is still the plain computation's, with every kind of alignment
// (rotation, zoom, shifts, contrast, slot 3 zoom needing the whole picture)
// and views of another size than view 0.
TEST_F(InterleaveTest, JpegViewsDecodedInPartGiveThePlainComputation) {
    struct Case {
        int views, w, h;
        bool flip;
        float lpi, W, H, m;
    } cases[] = {
        {1, 157, 101, false, 20, 5, 3, 0},  {3, 161, 107, false, 20, 5, 3, 5},
        {5, 157, 101, true, 20, 5, 3, 5},   {8, 121, 97, false, 10, 6, 5, 10},
        {8, 122, 97, true, 10, 6, 2.5f, 0}, {4, 300, 201, false, 60, 4, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.views << " views " << c.w << "x" << c.h << " flip " << c.flip);
        PrintProject p;
        for (int j = 0; j < c.views; ++j) {
            // A view 6 pixels wider than view 0 exercises a view of another size in the
            // computation.
            const int w = j == 3 ? c.w + 6 : c.w;  // view 3 larger than view 0
            ASSERT_EQ(p.AddView(WriteJpegView(w, c.h, j + 11), "v"), 0);
            ViewEntry& v = p.views[size_t(j)];
            v.posx[1] = j % 3 - 1;
            v.posy[2] = (j * 2) % 5 - 2;
            // Unlike AddViews, this sets a rotation in slot 2, a zoom in slot 1, and contrast and
            // brightness on views 5 and 6, so partial decoding is checked under every kind of
            // alignment.
            v.angle[2] = j % 3 == 1 ? 0.0035f : 0.0f;
            v.zoom[1] = j == 4 ? 1.01f : 1.0f;
            v.zoom[3] = j == 2 ? 1.02f : 1.0f;
            v.posx[3] = j == 1 ? 2 : 0;
            v.contrast = j == 5 ? 1.1f : 1.0f;
            v.brightness = j == 6 ? -7 : 0;
        }
        p.sub = {20, 30, 400, 300};
        const InterleaveOutcome o = ComputeInterleave(p, {c.W, c.H, c.lpi, c.m, c.flip});
        const Reference r = ReferenceInterleave(p, c.W, c.H, c.lpi, c.flip, c.m);
        ASSERT_TRUE(o.computed);
        ASSERT_TRUE(r.computed);
        EXPECT_FALSE(p.resultImage.IsEmpty());
        EXPECT_TRUE(p.resultImage.SameContent(r.image));
        EXPECT_TRUE(p.resultPreview.SameContent(r.preview));
    }
}

TEST_F(InterleaveTest, AViewThatCannotBeReadLeavesItsLinesBlack) {
    PrintProject p;
    AddViews(p, 3, 157, 101);
    p.sub = {20, 30, 400, 300};
    // Deleting view 1's file after adding it makes loading fail during the computation, while
    // views 0 and 2 still load.
    fs::remove(p.views[1].path);
    RecordingMessageSink messages;
    ASSERT_TRUE(ComputeInterleave(p, {5, 3, 20, 0, false}).computed);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
    const Reference r = ReferenceInterleave(p, 5, 3, 20, false, 0);
    EXPECT_TRUE(p.resultImage.SameContent(r.image));
    // View 1's lines: the middle n lines of every block of 3 * n.
    const int n = 3;
    for (int t = n; t < 2 * n; ++t)
        EXPECT_EQ(p.resultImage.GetPixelFast(t, 10), 0u);
}

TEST_F(InterleaveTest, StopsLeaveTheValuesAndShowTheMessage) {
    PrintProject p;
    AddViews(p, 2, 157, 101);
    p.sub = {20, 30, 400, 300};
    struct Case {
        float lpi, W, H;
        const char* message;
    } cases[] = {
        {0, 14, 10, "Les valeurs lpi, largeur et hauteur doivent être positives."},
        {62.4f, -2, 10, "Les valeurs lpi, largeur et hauteur doivent être positives."},
        {62.4f, 14, 0, "Les valeurs lpi, largeur et hauteur doivent être positives."},
        {1000, 30, 10,
         "Pour ce nombre d'images et cette résolution,\n"
         "la largeur doit être inférieur à 26.670001 cm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        {
            // A picture computed before: a refused computation must not leave it
            // behind for printing or export.
            RecordingMessageSink quiet;
            // This computation succeeds with valid values, so any empty result after the refused
            // one below shows that the refusal cleared it.
            ASSERT_TRUE(ComputeInterleave(p, {14, 10, 62.4f, 5, false}).computed);
            ASSERT_FALSE(p.resultImage.IsEmpty());
            ASSERT_FALSE(p.resultPreview.IsEmpty());
        }
        RecordingMessageSink messages;
        const InterleaveOutcome o = ComputeInterleave(p, {c.W, c.H, c.lpi, 5, false});
        EXPECT_FALSE(o.computed);
        EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
        // A refused computation hands back the entered width, height and margin unchanged.
        EXPECT_EQ(o.widthCm, c.W);
        EXPECT_EQ(o.heightCm, c.H);
        EXPECT_EQ(o.marginMm, 5.0f);
        EXPECT_TRUE(p.resultImage.IsEmpty());
        EXPECT_TRUE(p.resultPreview.IsEmpty());
    }
}

// 1-bit views (bilevel PNG, TIFF, BMP, PBM) print in their colours.
TEST_F(InterleaveTest, OneBitViewsPrintInTheirColours) {
    PrintProject p;
    for (int j = 0; j < 2; ++j) {
        // Each view is a 1-bit BMP with a two-entry palette, so the printed result must show the
        // palette colour and not a raw bit value.
        CImage bilevel(120, 90, 1, 1);
        bilevel.SetPalette({0x000000, 0x30C0F0});
        const std::string path = (dir_ / ("bilevel" + std::to_string(j) + ".bmp")).string();
        ASSERT_TRUE(bilevel.Save(path));
        ASSERT_EQ(p.AddView(path, "b"), 0);
    }
    p.sub = {40, 40, 400, 300};
    ASSERT_TRUE(ComputeInterleave(p, {6, 4, 40, 0, false}).computed);
    const CImage& r = p.resultImage;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.GetPixelFast(int(r.GetWidth()) / 2, int(r.GetHeight()) / 2), 0x30C0F0u);
    // Point (235, 190) is the centre of the 470 x 380 preview seen in the first test.
    EXPECT_EQ(p.resultPreview.GetPixelFast(235, 190), 0x30C0F0u);
}

TEST_F(InterleaveTest, ProgressShowsACaptionAndSixStepsPerView) {
    struct Recorder : ComputeProgress {
        std::vector<std::string> events;
        // Each event is recorded as text so the whole sequence can be compared with a single
        // EXPECT_EQ.
        void Caption(const std::string& text, int view, int count) override {
            events.push_back(text + " " + std::to_string(view) + "/" + std::to_string(count));
        }
        void Background() override { events.push_back("grey"); }
        void Step(int step, int total) override {
            events.push_back(std::to_string(step) + "/" + std::to_string(total));
        }
    } progress;
    PrintProject p;
    AddViews(p, 2, 157, 101);
    p.sub = {20, 30, 400, 300};
    ComputeInterleave(p, {5, 3, 20, 0, false, &progress});
    // For each view, the recorder expects a caption, a grey background, the steps numbered 1 to 6
    // over a total of 5, and a grey background again.
    const std::vector<std::string> perView = {"grey", "1/5", "2/5", "3/5",
                                              "4/5",  "5/5", "6/5", "grey"};
    std::vector<std::string> expected = {"calcul de l'image 1 1/2"};
    expected.insert(expected.end(), perView.begin(), perView.end());
    expected.push_back("calcul de l'image 2 2/2");
    expected.insert(expected.end(), perView.begin(), perView.end());
    EXPECT_EQ(progress.events, expected);
}

TEST_F(InterleaveTest, ExportWritesEveryPreparedViewUnderTheBaseName) {
    PrintProject p;
    AddViews(p, 3, 157, 101);
    p.sub = {20, 30, 400, 300};
    const std::string path = (dir_ / "out.bmp").string();
    // Exporting writes one prepared view per file, named by adding the view index to the base
    // name. It writes no interleaved picture, so resultImage stays empty and no file exists at the
    // base path itself.
    const InterleaveOutcome o = ExportViews(p, {5, 3, 20, 0, false}, path);
    ASSERT_TRUE(o.computed);
    EXPECT_TRUE(p.resultImage.IsEmpty());
    EXPECT_FALSE(fs::exists(path));
    for (int j = 0; j < 3; ++j) {
        const std::string file = (dir_ / ("out" + std::to_string(j) + ".bmp")).string();
        EXPECT_EQ(o.files[j], file);
        CImage written;
        ASSERT_TRUE(LoadImageFile(file, written));
        // Each exported file must hold exactly what the reference preparation gives for that view.
        EXPECT_TRUE(written.SameContent(PrepareViewReference(p, p.views[j])));
    }
}

TEST_F(InterleaveTest, AnaglyphTakesRedFromViewZeroAndNeedsExactlyTwoViews) {
    // Views with the preview's proportion fill their canvas: the zone is uniform.
    PrintProject p;
    ASSERT_EQ(p.AddView(WriteUniform(470, 380, 0x030201, "a.bmp"), "a"),
              0);  // (b, g, r) = (1, 2, 3)
    ASSERT_EQ(p.AddView(WriteUniform(470, 380, 0x1E140A, "b.bmp"), "b"), 0);  // (10, 20, 30)
    p.sub = {10, 10, 400, 300};
    p.anaglyphPreview = 1;
    const InterleaveJob job{14, 10, 62.4f, 0, false};
    const std::string path = (dir_ / "stereo.bmp").string();
    ExportAnaglyph(p, job, path);
    // After the export, the directory holds only a.bmp, b.bmp and the anaglyph, so stereo.bmp
    // itself is never written.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_), {}).size(), 3u);
    CImage anaglyph;
    ASSERT_TRUE(LoadImageFile((dir_ / "stereo_anag.bmp").string(), anaglyph));
    // Red 3 comes from view 0, while green 20 and blue 10 come from view 1.
    EXPECT_EQ(anaglyph.GetPixelFast(5, 5), 0x03140Au);  // (10, 20, 3)

    ASSERT_EQ(p.AddView(WriteUniform(470, 380, 0, "c.bmp"), "c"), 0);
    // The anaglyph from the first export is removed, so the check below can show that a three-view
    // project writes no new file.
    fs::remove(dir_ / "stereo_anag.bmp");
    RecordingMessageSink messages;
    ExportAnaglyph(p, job, path);
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"Pour un anaglyphe, il ne faut que deux images..."});
    EXPECT_FALSE(fs::exists(dir_ / "stereo_anag.bmp"));
}

TEST_F(InterleaveTest, SaveResultReportsAFailedSave) {
    PrintProject p;
    AddViews(p, 2, 157, 101);
    p.sub = {20, 30, 400, 300};
    ComputeInterleave(p, {5, 3, 20, 0, false});
    RecordingMessageSink messages;
    EXPECT_TRUE(SaveResult(p, (dir_ / "result.bmp").string()));
    // Saving into a directory that does not exist fails, and only this second save reports the
    // message.
    EXPECT_FALSE(SaveResult(p, (dir_ / "missing" / "result.bmp").string()));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"La sauvegarde a échoué"});
}

}  // namespace
}  // namespace pelorin
