// PCX, PNM, PICT and WMF through GraphicsMagick: how its pictures reach the
// container (palette, grey, colour), that the named format is the only one
// tried, PICT recognition, and the corpus against gm's own decoding.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ReaderTestSupport.h"
#include "decode/Decoders.h"
#include "decode/MagickDecode.h"

namespace pelorin::test::readers {
namespace {

using decode::DecodeWithMagick;
using decode::LooksLikePict;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A 3 x 2 picture in each PNM form, with the colours the container must show.
struct PnmCase {
    const char* name;
    Bytes file;
    uint16_t bits;
    std::vector<uint32_t> colours;
};

std::vector<PnmCase> PnmCases() {
    const uint32_t k = 0x000000, w = 0xFFFFFF;
    Bytes p6 = Text("P6\n3 2\n255\n");
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    p6.insert(p6.end(), rgb, rgb + sizeof rgb);
    Bytes p5 = Text("P5\n3 2\n255\n");
    p5.insert(p5.end(), {0, 100, 255, 1, 2, 3});
    Bytes p4 = Text("P4\n3 2\n");
    p4.insert(p4.end(), {0xA0, 0x40});  // 1 = black
    const auto grey = [](uint32_t g) { return g * 0x010101u; };
    return {
        {"P1", Text("P1\n3 2\n1 0 1\n0 1 0\n"), 8, {k, w, k, w, k, w}},
        {"P4", p4, 8, {k, w, k, w, k, w}},
        {"P2",
         Text("P2\n3 2\n255\n0 100 255\n1 2 3\n"),
         8,
         {grey(0), grey(100), grey(255), grey(1), grey(2), grey(3)}},
        {"P5", p5, 8, {grey(0), grey(100), grey(255), grey(1), grey(2), grey(3)}},
        {"P3",
         Text("P3\n3 2\n255\n255 0 0 0 255 0 0 0 255 10 20 30 40 50 60 70 80 90\n"),
         24,
         {0xFF0000, 0x00FF00, 0x0000FF, 0x0A141E, 0x28323C, 0x46505A}},
        {"P6", p6, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0x0A141E, 0x28323C, 0x46505A}},
    };
}

TEST(MagickDecoder, PnmFormsReachTheContainerWithTheirColours) {
    for (const auto& c : PnmCases()) {
        SCOPED_TRACE(c.name);
        CImage img;
        ASSERT_TRUE(DecodeWithMagick(c.file.data(), c.file.size(), "PNM", img));
        EXPECT_EQ(img.GetWidth(), 3u);
        EXPECT_EQ(img.GetHeight(), 2u);
        EXPECT_EQ(img.GetBits(), c.bits);
        EXPECT_EQ(Colours(img), c.colours);
    }
}

// An 8-bit run-length PCX with a 4-colour palette, as PCX writers lay it out.
Bytes MakePcx() {
    Bytes f(128, 0);
    f[0] = 10;                                 // manufacturer
    f[1] = 5;                                  // version
    f[2] = 1;                                  // run-length coded
    f[3] = 8;                                  // bits per pixel per plane
    f[8] = 3;                                  // x max (4 pixels)
    f[10] = 1;                                 // y max (2 rows)
    f[65] = 1;                                 // planes
    f[66] = 4;                                 // bytes per line
    f[68] = 1;                                 // colour palette
    f.insert(f.end(), {0xC4, 2, 0, 1, 2, 3});  // row 0: run of four 2s; row 1: 0 1 2 3
    f.push_back(12);
    const uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < 4 ? colours[i] : 0x808080;
        f.insert(f.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    return f;
}

TEST(MagickDecoder, PalettePictureKeepsItsIndicesAndColourMap) {
    const Bytes file = MakePcx();
    CImage img;
    ASSERT_TRUE(DecodeWithMagick(file.data(), file.size(), "PCX", img));
    ASSERT_EQ(img.GetBits(), 8);
    EXPECT_EQ(Colours(img), (std::vector<uint32_t>{0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x000000,
                                                   0xFF0000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(img.GetPixelFast(3, 1), 3u);
}

TEST(MagickDecoder, FixtureFilesDecode) {
    // PICT written by gm: a 6 x 4 picture of six colours repeating.
    const uint32_t six[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
    const Bytes pict = ReadFile(TestData("small.pict"));
    EXPECT_TRUE(LooksLikePict(pict.data(), pict.size()));
    CImage img;
    ASSERT_TRUE(DecodeWithMagick(pict.data(), pict.size(), "PICT", img));
    ASSERT_EQ(img.GetWidth(), 6u);
    ASSERT_EQ(img.GetHeight(), 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(ColourAt(img, x, y), six[(x + 2 * y) % 6]);

    // WMF (tests/data/make_metafile_fixtures.py): a 40 x 30 blue page with a
    // red rectangle from (10, 5) to (30, 20).
    const Bytes wmf = ReadFile(TestData("rect.wmf"));
    CImage page;
    ASSERT_TRUE(DecodeWithMagick(wmf.data(), wmf.size(), "WMF", page));
    ASSERT_EQ(page.GetWidth(), 40u);
    ASSERT_EQ(page.GetHeight(), 30u);
    EXPECT_EQ(ColourAt(page, 20, 12), 0xFF0000u);
    EXPECT_EQ(ColourAt(page, 11, 6), 0xFF0000u);
    EXPECT_EQ(ColourAt(page, 5, 25), 0x0000FFu);
    EXPECT_EQ(ColourAt(page, 35, 10), 0x0000FFu);
}

TEST(MagickDecoder, LargeMetafilePagesAreDrawnAtALowerDensity) {
    // The 40 x 30 page within a budget of 300 pixels: drawn at half density.
    const Bytes wmf = ReadFile(TestData("rect.wmf"));
    CImage img;
    ASSERT_TRUE(decode::DecodeWithMagickWithin(wmf.data(), wmf.size(), "WMF", 300, img));
    EXPECT_LE(uint64_t{img.GetWidth()} * img.GetHeight(), 300u);
    EXPECT_GE(img.GetWidth(), 18u);
    EXPECT_NEAR(double(img.GetWidth()) / img.GetHeight(), 40.0 / 30.0, 0.15);
    EXPECT_EQ(ColourAt(img, int(img.GetWidth() / 2), int(img.GetHeight() * 2 / 5)), 0xFF0000u);

    // A 119-byte file whose header claims a 27759 x 16796 page (found by
    // fuzzing: drawing it took minutes) stays within the budget.
    Bytes huge = wmf;
    huge[10] = 0x6F;  // right = 0x6F00
    huge[11] = 0x6F;
    huge[12] = 0x00;  // bottom = 0x4100
    huge[13] = 0x41;
    ASSERT_TRUE(decode::DecodeWithMagickWithin(huge.data(), huge.size(), "WMF", 10000, img));
    EXPECT_LE(uint64_t{img.GetWidth()} * img.GetHeight(), 10000u);
}

TEST(MagickDecoder, OnlyTheNamedFormatIsTried) {
    const Bytes ppm = PnmCases().back().file;
    CImage img = Sentinel();
    // Formats outside the readers' list never reach GraphicsMagick, even when
    // GraphicsMagick could read the bytes.
    for (const char* magick : {"PPM ", "SVG", "MSL", "TXT", "PS", "", "ppm"})
        EXPECT_FALSE(DecodeWithMagick(ppm.data(), ppm.size(), magick, img)) << magick;
    // A valid picture of another format is not intuited from its content.
    EXPECT_FALSE(DecodeWithMagick(ppm.data(), ppm.size(), "PCX", img));
    EXPECT_FALSE(DecodeWithMagick(ppm.data(), ppm.size(), "PICT", img));
    EXPECT_FALSE(DecodeWithMagick(ppm.data(), ppm.size(), nullptr, img));
    EXPECT_TRUE(img.SameContent(Sentinel()));
}

TEST(MagickDecoder, DamagedFilesAreRefusedAndLeaveThePictureAlone) {
    const Bytes pcx = MakePcx();
    const Bytes wmf = ReadFile(TestData("rect.wmf"));
    struct Damaged {
        const char* what;
        const char* magick;
        Bytes file;
    };
    const Damaged cases[] = {
        {"PPM short of pixels", "PNM", Text("P6\n3 2\n255\n\x01\x02\x03")},
        {"PPM of 70000 columns", "PNM", Text("P6\n70000 1\n255\n")},
        {"PGM with maxval 0", "PNM", Text("P2\n1 1\n0\n0\n")},
        {"PCX header only", "PCX", Bytes(pcx.begin(), pcx.begin() + 128)},
        {"WMF cut in half", "WMF", Bytes(wmf.begin(), wmf.begin() + long(wmf.size() / 2))},
        {"PICT of zeros", "PICT", Bytes(600, 0)},
    };
    for (const auto& c : cases) {
        CImage img = Sentinel();
        EXPECT_FALSE(DecodeWithMagick(c.file.data(), c.file.size(), c.magick, img)) << c.what;
        EXPECT_TRUE(img.SameContent(Sentinel())) << c.what;
    }
}

TEST(MagickDecoder, PictRecognitionWithAndWithoutTheFileHeader) {
    const Bytes pict = ReadFile(TestData("small.pict"));
    ASSERT_GT(pict.size(), 512u);
    const Bytes bare(pict.begin() + 512, pict.end());
    EXPECT_TRUE(LooksLikePict(bare.data(), bare.size()));
    // Version 1 pictures: opcode 0x11 0x01 right after the frame.
    const Bytes v1 = {0, 40, 0, 0, 0, 0, 0, 10, 0, 20, 0x11, 0x01, 0xA0, 0x00, 0x82, 0xFF};
    EXPECT_TRUE(LooksLikePict(v1.data(), v1.size()));
    Bytes emptyFrame = v1;
    emptyFrame[7] = 0;  // bottom == top
    EXPECT_FALSE(LooksLikePict(emptyFrame.data(), emptyFrame.size()));
    EXPECT_FALSE(LooksLikePict(v1.data(), 11));
    const Bytes zeros(1024, 0);
    EXPECT_FALSE(LooksLikePict(zeros.data(), zeros.size()));
    const Bytes ppm = PnmCases().back().file;
    EXPECT_FALSE(LooksLikePict(ppm.data(), ppm.size()));
}

// Every corpus file that gm decodes is decoded to the same pixels here (within
// one level for metafiles, which are laid on white where gm drops the alpha);
// files gm refuses are refused here too. A minimum count keeps the check honest.
struct CorpusFolder {
    const char* folder;
    const char* magick;
    int tolerance;
    size_t minimumLoaded;
};
void PrintTo(const CorpusFolder& f, std::ostream* os) {
    *os << f.folder;
}

class MagickCorpus : public ::testing::TestWithParam<CorpusFolder> {};

TEST_P(MagickCorpus, MatchesTheReferenceDecoder) {
    const CorpusFolder& f = GetParam();
    const auto files = CorpusFiles(f.folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    size_t loaded = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes file = ReadFile(path);
        CImage img = Sentinel();
        const bool ok = DecodeWithMagick(file.data(), file.size(), f.magick, img);
        const auto ref = DecodeWithGm(path, f.magick);
        EXPECT_EQ(ok, ref.has_value());
        if (!ok) {
            EXPECT_TRUE(img.SameContent(Sentinel()));
            continue;
        }
        ++loaded;
        if (std::string(f.magick) == "PICT") {
            EXPECT_TRUE(LooksLikePict(file.data(), file.size()));
        }
        ASSERT_TRUE(ref);
        EXPECT_EQ(img.GetWidth(), ref->width);
        EXPECT_EQ(img.GetHeight(), ref->height);
        EXPECT_LE(MaxChannelDifference(Colours(img), ref->colours), f.tolerance);
    }
    EXPECT_GE(loaded, f.minimumLoaded);
}

INSTANTIATE_TEST_SUITE_P(Folders, MagickCorpus,
                         ::testing::Values(CorpusFolder{"pcx", "PCX", 0, 20},
                                           CorpusFolder{"pict", "PICT", 0, 20},
                                           CorpusFolder{"wmf", "WMF", 1, 20}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace pelorin::test::readers
