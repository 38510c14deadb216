// The BMP reader: its variants built byte by byte, its refusals, and the
// BMP suite of files written by other programs checked against GraphicsMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ImageFile.h"
#include "LoadTestSupport.h"

namespace {

using pelorin::test::Bytes;
namespace fs = std::filesystem;

// Stores the low 16 bits of v little-endian at at and at+1; higher bits are dropped, so callers
// pass values that fit.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Little-endian 32-bit store built from two 16-bit halves, low half first.
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP file: file header, an info header of headerSize bytes, optional
// masks after a 40-byte header, colour table, then pixels (as given).
struct BmpBuilder {
    // 12 selects the OS/2 core layout with 16-bit size fields and 3-byte palette entries; 40 puts
    // masks after the header; any other size gets its masks written at file offset 54, inside the
    // header.
    uint32_t headerSize = 40;
    int32_t width = 1, height = 1;
    uint16_t planes = 1, bits = 24;
    uint32_t compression = 0, clrUsed = 0, sizeImage = 0;
    std::vector<uint32_t> masks;    // after a 40-byte header, or inside a larger one
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    Bytes pixels;

    Bytes Build() const {
        // Core headers use blue, green, red entries; every other header adds a fourth, zero byte.
        const size_t entry = headerSize == 12 ? 3 : 4;
        // Mask bytes only lengthen the file for a 40-byte header; a 108- or 124-byte header
        // already spans offset 54 to 65, so masks there take no extra room.
        const size_t maskBytes = headerSize == 40 ? 4 * masks.size() : 0;
        // Pixel data offset; for the odd-width 4-bit test with six colours it is 14 + 40 + 0 + 4 *
        // 6 = 78.
        const size_t offset = 14 + headerSize + maskBytes + entry * palette.size();
        // Zero-filled, so every field not set below (resolution, important colours, reserved
        // bytes) reads as 0.
        Bytes b(offset, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, uint32_t(offset + pixels.size()));
        Put32(b, 10, uint32_t(offset));
        Put32(b, 14, headerSize);
        // In the core header width and height are only 16 bits, so a negative or wide value is cut
        // to its low 16 bits.
        if (headerSize == 12) {
            Put16(b, 18, uint32_t(width));
            Put16(b, 20, uint32_t(height));
            Put16(b, 22, planes);
            Put16(b, 24, bits);
        } else {
            Put32(b, 18, uint32_t(width));
            Put32(b, 22, uint32_t(height));
            Put16(b, 26, planes);
            Put16(b, 28, bits);
            Put32(b, 30, compression);
            Put32(b, 34, sizeImage);
            Put32(b, 46, clrUsed);
            // Masks are never written for a core header.
            for (size_t i = 0; i < masks.size(); ++i)
                Put32(b, 54 + 4 * i, masks[i]);  // after or inside the header
        }
        size_t at = 14 + headerSize + maskBytes;
        for (uint32_t c : palette) {
            // Colours are stored low byte first: blue, green, red.
            b[at] = uint8_t(c);
            b[at + 1] = uint8_t(c >> 8);
            b[at + 2] = uint8_t(c >> 16);
            at += entry;
        }
        // Pixels are appended exactly as given; no row padding is added, so each test supplies its
        // own.
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// Entry i is 0x010203 * (i + 1), e.g. i = 0 gives 0x010203 and i = 5 gives 0x060C12; up to 85
// entries no byte carries, so every entry is distinct and none is black.
std::vector<uint32_t> Colours(size_t n) {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < n; ++i)
        p.push_back(0x010203u * (i + 1));
    return p;
}

bool Load(const Bytes& file, CImage& img) {
    return LoadImageMemory(file.data(), file.size(), img);
}

// Raw container values, top row first: palette indices for paletted pictures, 0xRRGGBB for 24-bit
// ones.
std::vector<uint32_t> Pixels(const CStdImage& img) {
    std::vector<uint32_t> v;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x)
            v.push_back(img.GetPixelFast(int(x), int(y)));
    return v;
}

TEST(BmpReader, FourBitOddWidthWidensToEightBitsWithTheDeclaredPalette) {
    BmpBuilder b;
    b.width = 5, b.height = 2, b.bits = 4, b.clrUsed = 6;
    b.palette = Colours(6);
    // Bottom row first; 3 bytes of pixels + 1 of padding per row.
    b.pixels = {0x01, 0x23, 0x40, 0x00,   // bottom: 0 1 2 3 4
                0x55, 0x44, 0x30, 0x00};  // top:    5 5 4 4 3
    CImage img;
    ASSERT_TRUE(Load(b.Build(), img));
    EXPECT_EQ(img.GetBits(), 8);
    // The palette keeps exactly the six declared entries, even though a 4-bit picture could index
    // sixteen.
    EXPECT_EQ(img.GetPalette(), Colours(6));
    // The odd fifth nibble sits in the high half of the third byte of each row.
    EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{5, 5, 4, 4, 3, 0, 1, 2, 3, 4}));
}

TEST(BmpReader, RunLengthCodesDecodeToIndices) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        Bytes data;
        std::vector<uint32_t> expected;  // 4 x 3, top row first
    };
    const Case cases[] = {
        {"rle8 runs, absolute with padding, end of line",
         8,
         1,
         {1, 7, 0, 3, 1, 2, 3, 0, 0, 0,  // bottom: 7, absolute 1 2 3 (padded to 4 bytes)
          4, 5, 0, 0,                    // middle: 5 5 5 5
          0, 2, 1, 0, 0, 0},             // top: moved right, then ended: stays 0
         {0, 0, 0, 0, 5, 5, 5, 5, 7, 1, 2, 3}},
        {"rle8 delta moves right and up",
         8,
         1,
         {1, 9, 0, 2, 2, 1, 1, 8, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 8, 9, 0, 0, 0}},
        {"rle4 alternates nibbles, absolute mode",
         4,
         2,
         {3, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 4, 0x66, 0, 1},
         {6, 6, 6, 6, 3, 4, 5, 0, 1, 2, 1, 0}},
    };
    // In case one the data stops after the top row's end of line with no end-of-picture code and
    // still loads; in case two a delta of (2, 1) moves from x = 1 on the bottom row to x = 3 on
    // the middle row before writing 8; in case three 0x12 repeated three times gives 1 2 1, and
    // the absolute run of three nibbles needs two bytes, already even.
    for (const Case& c : cases) {
        BmpBuilder b;
        b.width = 4, b.height = 3, b.bits = c.bits, b.compression = c.compression;
        // Sixteen entries keep every nibble index inside the palette.
        b.palette = Colours(16);
        b.pixels = c.data;
        CImage img;
        ASSERT_TRUE(Load(b.Build(), img)) << c.name;
        // RLE4 output is widened to 8 bits like RLE8.
        EXPECT_EQ(img.GetBits(), 8) << c.name;
        EXPECT_EQ(Pixels(img), c.expected) << c.name;
    }
}

TEST(BmpReader, RowOrderDepthsAndMasks) {
    struct Case {
        const char* name;
        BmpBuilder b;
        uint16_t bits;
        std::vector<uint32_t> expected;  // 2 x 2, top row first, as container values
    };
    // Every case is two pixels wide; the two 24-bit cases share the same bytes and differ only in
    // the sign of the height, with rows of 6 bytes padded to 8.
    auto make = [](uint32_t header, int32_t height, uint16_t bits, uint32_t compression,
                   std::vector<uint32_t> masks, std::vector<uint32_t> palette, Bytes px) {
        BmpBuilder b;
        b.headerSize = header, b.width = 2, b.height = height, b.bits = bits;
        b.compression = compression, b.masks = std::move(masks), b.palette = std::move(palette);
        b.pixels = std::move(px);
        return b;
    };
    // The 5-5-5 pixel 0x4000 has red 16 of 31, which comes out as 0x84; with the red mask 0xFF on
    // the low byte, bytes 11 22 33 44 give red 0x11, green 0x22, blue 0x33; 2-bit byte 0x1B begins
    // with indices 0 and 1; 1-bit byte 0x40 gives 0 then 1.
    const Case cases[] = {
        {"24-bit top-down keeps file order",
         make(40, -2, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
         24,
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"24-bit bottom-up is turned",
         make(40, 2, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
         24,
         {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
        {"16-bit default 5-5-5 reaches white",
         make(40, 1, 16, 0, {}, {}, {0xFF, 0x7F, 0x00, 0x40}),
         24,
         {0xFFFFFF, 0x840000}},
        {"16-bit 5-6-5 bit fields after the header",
         make(40, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0xE0, 0x07, 0x1F, 0x00}),
         24,
         {0x00FF00, 0x0000FF}},
        {"32-bit bit fields inside a version 4 header",
         make(108, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {},
              {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}),
         24,
         {0x112233, 0xAABBCC}},
        {"32-bit plain drops the fourth byte",
         make(124, 1, 32, 0, {}, {}, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}),
         24,
         {0x332211, 0xCCBBAA}},
        {"2-bit widens to 8 bits with 4 entries",
         make(40, 1, 2, 0, {}, Colours(4), {0x1B, 0, 0, 0}),
         8,
         {0, 1}},
        {"1-bit OS/2 core header with 3-byte entries",
         make(12, 1, 1, 0, {}, Colours(2), {0x40, 0, 0, 0}),
         1,
         {0, 1}},
    };
    for (const Case& c : cases) {
        CImage img;
        ASSERT_TRUE(Load(c.b.Build(), img)) << c.name;
        // 16- and 32-bit input become 24 bits, 2-bit is widened to 8, and 1-bit stays 1.
        EXPECT_EQ(img.GetBits(), c.bits) << c.name;
        EXPECT_EQ(Pixels(img), c.expected) << c.name;
    }
}

// A pixel that indexes past the palette shows black, as in the other formats.
TEST(BmpReader, IndexPastThePaletteShowsBlack) {
    // At each depth the second pixel holds index 1 while only one colour is declared.
    for (uint16_t bits : {uint16_t(8), uint16_t(4), uint16_t(1)}) {
        SCOPED_TRACE(bits);
        BmpBuilder b;
        b.width = 2, b.height = 1, b.bits = bits;
        b.palette = {0x102030};
        b.clrUsed = 1;
        // Pixel 0 has index 0, pixel 1 the index past the one colour.
        b.pixels = bits == 8   ? Bytes{0, 1, 0, 0}
                   : bits == 4 ? Bytes{0x01, 0, 0, 0}
                               : Bytes{0x40, 0, 0, 0};
        CImage img;
        ASSERT_TRUE(Load(b.Build(), img));
        const auto& palette = img.GetPalette();
        // The reader must grow the palette to cover the index, checked before it is used to index.
        ASSERT_LT(img.GetPixelFast(1, 0), palette.size());
        EXPECT_EQ(palette[img.GetPixelFast(0, 0)], 0x102030u);
        // The added entry is black.
        EXPECT_EQ(palette[img.GetPixelFast(1, 0)], 0u);
    }
}

TEST(BmpReader, MalformedFilesAreRefusedAndLeaveThePictureAlone) {
    // A valid 4 x 2, 8-bit file: four-byte rows need no padding, and all eight pixels are index 1.
    auto base = [] {
        BmpBuilder b;
        b.width = 4, b.height = 2, b.bits = 8;
        b.palette = Colours(4);
        b.pixels = Bytes(8, 1);
        return b;
    };
    std::vector<std::pair<const char*, Bytes>> files;
    auto add = [&](const char* name, auto change) {
        BmpBuilder b = base();
        change(b);
        files.emplace_back(name, b.Build());
    };
    // Each entry alters the valid base in one way: 30000 x 30000 is 900 million pixels, under a
    // gigapixel, but the file holds only 8 pixel bytes; the RLE delta moves up 5 rows in a picture
    // of 2; a run of 5 overruns a row of 4; masks 0xF800 and 0x0FE0 share bit 11.
    add("two planes", [](BmpBuilder& b) { b.planes = 2; });
    add("3 bits per pixel", [](BmpBuilder& b) { b.bits = 3; });
    add("header size 66", [](BmpBuilder& b) { b.headerSize = 66; });
    add("negative width", [](BmpBuilder& b) { b.width = -4; });
    add("pixels cut short", [](BmpBuilder& b) { b.pixels.resize(5); });
    add("huge size, tiny file", [](BmpBuilder& b) { b.width = 30000, b.height = 30000; });
    add("above a gigapixel", [](BmpBuilder& b) { b.width = 60000, b.height = 60000; });
    add("above 65535 pixels wide", [](BmpBuilder& b) { b.width = 70000, b.height = 1; });
    add("image size beyond the file", [](BmpBuilder& b) { b.sizeImage = 1000; });
    add("colour count beyond the file", [](BmpBuilder& b) { b.clrUsed = 0x7FFFFFFF; });
    add("rle8 top-down", [](BmpBuilder& b) {
        b.compression = 1, b.height = -2, b.pixels = {4, 1, 0, 1};
    });
    add("rle8 run past the row", [](BmpBuilder& b) { b.compression = 1, b.pixels = {5, 1, 0, 1}; });
    add("rle8 without an end", [](BmpBuilder& b) { b.compression = 1, b.pixels = {4, 1}; });
    add("rle8 delta beyond the picture",
        [](BmpBuilder& b) { b.compression = 1, b.pixels = {0, 2, 0, 5, 0, 1}; });
    add("rle on 24 bits", [](BmpBuilder& b) { b.compression = 1, b.bits = 24; });
    add("bit fields on 8 bits", [](BmpBuilder& b) { b.compression = 3, b.masks = {1, 2, 4}; });
    add("overlapping masks", [](BmpBuilder& b) {
        b.bits = 16, b.palette.clear(), b.compression = 3, b.masks = {0xF800, 0x0FE0, 0x001F};
        // Sixteen bytes fill two rows of four 16-bit pixels.
        b.pixels = Bytes(16, 0);
    });
    add("zero mask", [](BmpBuilder& b) {
        b.bits = 16, b.palette.clear(), b.compression = 3, b.masks = {0xF800, 0x07E0, 0};
        b.pixels = Bytes(16, 0);
    });
    add("embedded JPEG", [](BmpBuilder& b) { b.compression = 4, b.bits = 24; });
    for (auto& [name, file] : files) {
        // A 3 x 1 picture filled with 0xABCDEF shows that a refused file leaves the previous
        // contents untouched.
        CImage img(3, 1, 24, 0xABCDEF);
        EXPECT_FALSE(Load(file, img)) << name;
        EXPECT_EQ(img.GetWidth(), 3u) << name;
        EXPECT_EQ(img.GetPixelFast(2, 0), 0xABCDEFu) << name;
    }
    // Every prefix of a valid file is refused.
    const Bytes good = base().Build();
    CImage ok;
    // The full file must load, so each refusal below comes from the cut alone.
    ASSERT_TRUE(Load(good, ok));
    // The base file is 78 bytes, so cuts run from 1 to 77.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        CImage img;
        EXPECT_FALSE(LoadImageMemory(good.data(), cut, img)) << "cut at " << cut;
    }
}

// The BMP suite: good files must give what GraphicsMagick gives; bad files
// are refused; questionable ones may go either way but never crash.
class BmpSuite : public testing::Test {
  protected:
    void SetUp() override {
        // PELORIN_CORPUS_DIR comes from the build; the suite is skipped when the folder is absent.
        dir_ = fs::path(PELORIN_CORPUS_DIR) / "bmp";
        if (!fs::is_directory(dir_))
            GTEST_SKIP() << "no corpus at " << dir_;
    }
    // Only .bmp files, sorted so that failures are reported in a stable order.
    std::vector<fs::path> Files(const char* sub) const {
        std::vector<fs::path> v;
        for (const auto& e : fs::directory_iterator(dir_ / sub))
            if (e.path().extension() == ".bmp")
                v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v;
    }
    fs::path dir_;
};

TEST_F(BmpSuite, GoodFilesMatchTheReferenceDecoder) {
    if (!pelorin::test::HaveProgram("gm"))
        GTEST_SKIP() << "gm not installed";
    const auto files = Files("g");
    // An empty g folder fails the test rather than passing with no checks.
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        CImage img;
        ASSERT_TRUE(LoadImageFile(f.string(), img)) << f;
        const auto ref = pelorin::test::DecodeWithGm(f.string());
        ASSERT_TRUE(ref) << f;
        // Worst difference between our RGB output and the GraphicsMagick decoding of the same
        // file.
        const int diff = pelorin::test::MaxDifference(pelorin::test::ToRgb(img), *ref);
        // GraphicsMagick widens 5- and 6-bit channels as v * 255 / 32, so its
        // white is 247; ours reaches 255 (checked exactly in RowOrderDepthsAndMasks).
        const bool narrowChannels = f.filename().string().starts_with("rgb16");
        // The tolerance of 8 is 255 - 247, the gap at full intensity.
        EXPECT_LE(diff, narrowChannels ? 8 : 0) << f;
    }
}

TEST_F(BmpSuite, BadFilesAreRefusedAndQuestionableOnesDoNotCrash) {
    // Wrong resolution or file-size fields do not touch the pixels; those
    // files load.
    // An index past the palette shows black.
    const std::set<std::string> harmless = {"baddens1.bmp", "baddens2.bmp", "badfilesize.bmp",
                                            "pal8badindex.bmp"};
    for (const auto& f : Files("b")) {
        // A 1 x 1 picture holding 7 serves as a marker that a refused file must not overwrite.
        CImage img(1, 1, 8, 7);
        const bool loaded = LoadImageFile(f.string(), img);
        // Loading must succeed exactly for the names listed as harmless and fail for every other
        // file.
        EXPECT_EQ(loaded, harmless.count(f.filename().string()) == 1) << f;
        if (!loaded) {
            EXPECT_EQ(img.GetWidth(), 1u);
            EXPECT_EQ(img.GetPixelFast(0, 0), 7u);
        }
    }
    for (const auto& f : Files("q")) {
        CImage img;
        if (LoadImageFile(f.string(), img)) {
            EXPECT_GT(img.GetWidth(), 0u) << f;
            // The loop condition ends at once for 24-bit pictures, which hold colours rather than
            // indices; for others every pixel must index within the palette.
            for (uint32_t y = 0; y < img.GetHeight() && img.GetBits() != 24; ++y)
                for (uint32_t x = 0; x < img.GetWidth(); ++x)
                    ASSERT_LT(img.GetPixelFast(int(x), int(y)), img.GetPalette().size()) << f;
        }
    }
}

}  // namespace
