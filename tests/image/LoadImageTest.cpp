// Loading: the contract of LoadImageFile, recognition by content, and one
// fixture per library-backed format (JPEG, PNG, TIFF, GIF) written by that
// library's own encoder, checked for depth, palette and exact pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "ImageFile.h"
#include "LoadTestSupport.h"

namespace {

using namespace pelorin::test;
namespace fs = std::filesystem;

// Loads from the bytes held in memory, so fixtures built by the encoders need no scratch file;
// only tests that also run an outside program write one.
bool Load(const Bytes& file, CImage& img) {
    return LoadImageMemory(file.data(), file.size(), img);
}

// The defaults give orientation 1 (top-left), compression 1 (none) and strips, so most cases name
// only the photometric type, bit depth and sample count.
TiffLayout Tiff(uint16_t photometric, uint16_t bits, uint16_t samples, uint16_t orientation = 1,
                uint16_t compression = 1, bool tiled = false) {
    TiffLayout s;
    s.photometric = photometric, s.bitsPerSample = bits, s.samplesPerPixel = samples;
    s.orientation = orientation, s.compression = compression, s.tiled = tiled;
    return s;
}

// Every case here that is not a palette type passes an empty palette.
PngLayout Png(int colourType, int bitDepth, bool interlaced, std::vector<uint32_t> palette) {
    PngLayout s;
    s.colourType = colourType, s.bitDepth = bitDepth, s.interlaced = interlaced;
    s.palette = std::move(palette);
    return s;
}

// A 3 x 2 24-bit BMP filled with 0x102030: a width of 3 and that first pixel show it was loaded,
// where marker pictures in the tests are 1 or 2 pixels wide.
Bytes TinyBmp() {
    CImage img(3, 2, 24, 0x102030);
    return img.EncodeBmp();
}

// --- the contract -------------------------------------------------------

TEST(LoadImageFile, PathsShorterThanFourCharactersAreRefusedBeforeOpening) {
    const fs::path dir = ScratchDir();
    const fs::path old = fs::current_path();
    // Working inside the scratch folder makes the three-character name point at a file that really
    // exists, so a refusal can only come from the length of the path.
    fs::current_path(dir);
    WriteScratch("x.b", TinyBmp());
    // A 1 x 1 picture acts as a marker: its width staying 1 shows the refused call left it
    // untouched.
    CImage img(1, 1, 8, 9);
    EXPECT_FALSE(LoadImageFile("x.b", img));
    EXPECT_EQ(img.GetWidth(), 1u);
    EXPECT_TRUE(LoadImageFile("./x.b", img)) << "the same file through a longer path loads";
    EXPECT_EQ(img.GetWidth(), 3u);
    // The working folder is restored so later tests that use relative paths see the usual one.
    fs::current_path(old);
}

TEST(LoadImageFile, FailuresLeaveThePictureAsItWas) {
    const std::string empty = WriteScratch("empty.bmp", {});
    const std::string junk = WriteScratch("junk.bmp", Bytes(100, 'x'));
    // The cases are a missing folder, a folder instead of a file, an empty file and 100 bytes that
    // match no format.
    for (const std::string& path :
         {std::string("/nonexistent/dir/pic.bmp"), ScratchDir().string(), empty, junk}) {
        // A fresh marker for each path, so each check sees only the effect of its own call.
        CImage img(2, 1, 24, 0x445566);
        EXPECT_FALSE(LoadImageFile(path, img)) << path;
        EXPECT_EQ(img.GetWidth(), 2u) << path;
        EXPECT_EQ(img.GetPixelFast(1, 0), 0x445566u) << path;
    }
}

TEST(LoadImageFile, FormatComesFromTheContentNotTheName) {
    const Rgb8 pic = TestPicture(8, 8);
    // The names point at the wrong formats, so loading both proves the decoder is picked from the
    // bytes.
    const std::string jpegNamedPng = WriteScratch("photo.png", EncodeJpeg(pic, 90, false));
    const std::string bmpNamedJpg = WriteScratch("photo.jpg", TinyBmp());
    CByteImage img;  // the 8-bit form takes whatever depth the file has
    ASSERT_TRUE(LoadImageFile(jpegNamedPng, img));
    EXPECT_EQ(img.GetBits(), 24);
    ASSERT_TRUE(LoadImageFile(bmpNamedJpg, img));
    // The first pixel 0x102030 shows the BMP decoder read the file, and the same picture was
    // refilled after holding the JPEG.
    EXPECT_EQ(img.GetPixelFast(0, 0), 0x102030u);
}

// --- JPEG -----------------------------------------------------------------

TEST(JpegLoading, ColourAndGreyMatchDjpegExactly) {
    // djpeg is the reference decoder; without it the exact comparison cannot be made.
    if (!HaveProgram("djpeg"))
        GTEST_SKIP() << "djpeg not installed";
    const Rgb8 pic = TestPicture(67, 45);  // odd sizes: partial MCUs, padded rows
    struct Case {
        const char* name;
        Bytes file;
        uint16_t bits;
    };
    // A grey JPEG is expected as an 8-bit picture with a 256-entry palette, which the loop checks.
    const Case cases[] = {
        {"baseline", EncodeJpeg(pic, 85, false), 24},
        {"progressive", EncodeJpeg(pic, 60, true), 24},
        {"grey", EncodeJpegGrey(pic), 8},
    };
    for (const Case& c : cases) {
        // Each case rewrites the same scratch file; djpeg reads it before the next case overwrites
        // it.
        const std::string path = WriteScratch("fixture.jpg", c.file);
        CImage img;
        ASSERT_TRUE(LoadImageFile(path, img)) << c.name;
        EXPECT_EQ(img.GetBits(), c.bits) << c.name;
        if (c.bits == 8) {
            EXPECT_EQ(img.GetPalette().size(), 256u);
        }
        const auto ref = DecodeWithDjpeg(path);
        ASSERT_TRUE(ref) << c.name;
        // A largest difference of zero means every byte matches djpeg's output.
        EXPECT_EQ(MaxDifference(ToRgb(img), *ref), 0) << c.name;
    }
}

TEST(JpegLoading, AdobeCmykBecomesRgb) {
    // Adobe stores inverted inks: 255 is no ink. (C, M, Y, K) = no cyan,
    // full magenta, no yellow, no black gives magenta.
    const uint8_t magenta[4] = {255, 0, 255, 255};
    CImage img;
    ASSERT_TRUE(Load(EncodeJpegCmyk(16, 16, magenta), img));
    ASSERT_EQ(img.GetBits(), 24);
    // GetPixelFast gives 0x00RRGGBB, so red sits in bits 16 to 23; the tolerance of 3 allows for
    // JPEG loss.
    const uint32_t v = img.GetPixelFast(5, 5);
    EXPECT_NEAR(int(v >> 16), 255, 3);
    EXPECT_NEAR(int((v >> 8) & 255), 0, 3);
    EXPECT_NEAR(int(v & 255), 255, 3);
}

// --- PNG ------------------------------------------------------------------

TEST(PngLoading, DepthPaletteAndPixelsPerColourType) {
    struct Case {
        const char* name;
        PngLayout layout;
        // One value per channel for each pixel, row after row, so an RGB case lists 18 values and
        // a palette or grey case 6.
        std::vector<uint16_t> samples;  // 3 x 2 pixels
        uint16_t bits;
        size_t paletteSize;
        std::vector<uint32_t> expected;  // 0x00RRGGBB through the palette
    };
    // Entry i is 0x100000 * i + 0x000101 * i, so entry 15 is 0xF00F0F; all 16 entries differ.
    const std::vector<uint32_t> pal16 = [] {
        std::vector<uint32_t> p;
        for (uint32_t i = 0; i < 16; ++i)
            p.push_back(0x100000u * i + 0x000101u * i);
        return p;
    }();
    // The 16-bit case expects rounding to the nearest byte: 32896 / 257 = 128 gives 0x80, 383 /
    // 257 = 1.49 gives 1, 127 / 257 = 0.49 gives 0; the 2-bit grey values 0 to 3 widen by 85 to
    // 0x00, 0x55, 0xAA, 0xFF.
    const Case cases[] = {
        {"rgb 8",
         Png(PNG_COLOR_TYPE_RGB, 8, false, {}),
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         24,
         0,
         {0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0x040506, 0x070809}},
        {"rgba drops alpha",
         Png(PNG_COLOR_TYPE_RGBA, 8, false, {}),
         {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 0, 13, 14, 15, 1, 16, 17, 18, 2},
         24,
         0,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}},
        {"rgb 16 rounds to nearest",
         Png(PNG_COLOR_TYPE_RGB, 16, false, {}),
         {65535, 0, 32896, 100, 127, 383, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         24,
         0,
         {0xFF0080, 0x000001, 0, 0, 0, 0}},
        {"palette 4-bit keeps its 16 entries",
         Png(PNG_COLOR_TYPE_PALETTE, 4, false, pal16),
         {0, 5, 15, 9, 1, 2},
         8,
         16,
         {pal16[0], pal16[5], pal16[15], pal16[9], pal16[1], pal16[2]}},
        {"palette 1-bit stays 1-bit",
         Png(PNG_COLOR_TYPE_PALETTE, 1, false, {0x112233, 0x445566}),
         {0, 1, 1, 1, 0, 0},
         1,
         2,
         {0x112233, 0x445566, 0x445566, 0x445566, 0x112233, 0x112233}},
        {"grey 2-bit widens to a grey ramp",
         Png(PNG_COLOR_TYPE_GRAY, 2, false, {}),
         {0, 1, 2, 3, 0, 3},
         8,
         256,
         {0, 0x555555, 0xAAAAAA, 0xFFFFFF, 0, 0xFFFFFF}},
        {"grey 1-bit stays 1-bit",
         Png(PNG_COLOR_TYPE_GRAY, 1, false, {}),
         {0, 1, 0, 1, 1, 0},
         1,
         2,
         {0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0}},
        {"grey alpha 16",
         Png(PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}),
         {65535, 0, 0, 1, 257, 9, 514, 9, 771, 9, 1028, 9},
         8,
         256,
         {0xFFFFFF, 0, 0x010101, 0x020202, 0x030303, 0x040404}},
        {"interlaced rgb",
         Png(PNG_COLOR_TYPE_RGB, 8, true, {}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         24,
         0,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}},
    };
    for (const Case& c : cases) {
        CImage img;
        ASSERT_TRUE(Load(EncodePng(3, 2, c.layout, c.samples), img)) << c.name;
        EXPECT_EQ(img.GetBits(), c.bits) << c.name;
        EXPECT_EQ(img.GetPalette().size(), c.paletteSize) << c.name;
        // ToRgb gives three bytes per pixel, looked up through the palette where there is one;
        // each triple is packed back into 0x00RRGGBB so every colour type compares against the
        // same kind of expected list.
        const Rgb8 got = ToRgb(img);
        std::vector<uint32_t> values;
        for (size_t i = 0; i < got.rgb.size(); i += 3)
            values.push_back((uint32_t(got.rgb[i]) << 16) | (got.rgb[i + 1] << 8) | got.rgb[i + 2]);
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST(PngLoading, LargeInterlacedPictureMatchesGraphicsMagick) {
    if (!HaveProgram("gm"))
        GTEST_SKIP() << "gm not installed";
    // 203 and 101 are not multiples of 8, so the Adam7 passes end on partial blocks.
    const Rgb8 pic = TestPicture(203, 101);
    const std::vector<uint16_t> samples(pic.rgb.begin(), pic.rgb.end());
    const std::string path = WriteScratch(
        "fixture.png", EncodePng(203, 101, Png(PNG_COLOR_TYPE_RGB, 8, true, {}), samples));
    CImage img;
    ASSERT_TRUE(LoadImageFile(path, img));
    // PNG is lossless, so the loaded picture must equal the source exactly before it is also
    // compared with gm's output.
    EXPECT_EQ(ToRgb(img), pic);
    const auto ref = DecodeWithGm(path);
    ASSERT_TRUE(ref);
    EXPECT_EQ(MaxDifference(ToRgb(img), *ref), 0);
}

// --- TIFF -----------------------------------------------------------------

TEST(TiffLoading, LayoutsKeepDepthAndGiveTheStoredPixels) {
    const uint32_t w = 21, h = 19;  // several strips of 7 rows, partial tiles
    const Rgb8 pic = TestPicture(w, h);
    // A fourth channel carries x * 10 as alpha, which the loader is expected to drop, so the RGBA
    // case still expects the plain picture.
    auto rowsOf = [&](int channels) {
        std::vector<Bytes> rows(h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    rows[y].push_back(c < 3 ? pic.rgb[(y * w + x) * 3 + c] : uint8_t(x * 10));
        return rows;
    };
    // The red channel serves as the grey level; for white-is-zero files the stored value is 255 -
    // g, so decoding must give g back.
    auto greyRows = [&](bool invert) {
        std::vector<Bytes> rows(h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t g = pic.rgb[(y * w + x) * 3];
                rows[y].push_back(invert ? uint8_t(255 - g) : g);
            }
        return rows;
    };
    // An 8-bit grey picture comes out of ToRgb with all three channels equal, so the red value is
    // copied into green and blue.
    Rgb8 greyPic = pic;
    for (size_t i = 0; i < greyPic.rgb.size(); i += 3)
        greyPic.rgb[i + 1] = greyPic.rgb[i + 2] = greyPic.rgb[i];
    // Row y of the expected picture is source row h - 1 - y; with h = 19, row 0 takes row 18.
    Rgb8 flipped = pic;
    for (uint32_t y = 0; y < h; ++y)
        std::copy_n(&pic.rgb[size_t(h - 1 - y) * w * 3], w * 3, &flipped.rgb[size_t(y) * w * 3]);

    struct Case {
        const char* name;
        TiffLayout layout;
        std::vector<Bytes> rows;
        uint16_t bits;
        const Rgb8* expected;
    };
    // The bottom-up case stores the same rows as the others, so the loader must turn them over to
    // match the flipped picture.
    const Case cases[] = {
        {"rgb strips", Tiff(PHOTOMETRIC_RGB, 8, 3), rowsOf(3), 24, &pic},
        {"rgb lzw", Tiff(PHOTOMETRIC_RGB, 8, 3, 1, COMPRESSION_LZW), rowsOf(3), 24, &pic},
        {"rgba drops alpha", Tiff(PHOTOMETRIC_RGB, 8, 4), rowsOf(4), 24, &pic},
        {"rgb tiles", Tiff(PHOTOMETRIC_RGB, 8, 3, 1, 1, true), rowsOf(3), 24, &pic},
        {"rgb stored bottom-up", Tiff(PHOTOMETRIC_RGB, 8, 3, ORIENTATION_BOTLEFT), rowsOf(3), 24,
         &flipped},
        {"grey", Tiff(PHOTOMETRIC_MINISBLACK, 8, 1), greyRows(false), 8, &greyPic},
        {"grey, white is zero", Tiff(PHOTOMETRIC_MINISWHITE, 8, 1), greyRows(true), 8, &greyPic},
    };
    for (const Case& c : cases) {
        CImage img;
        ASSERT_TRUE(Load(EncodeTiff(w, h, c.layout, c.rows), img)) << c.name;
        EXPECT_EQ(img.GetBits(), c.bits) << c.name;
        EXPECT_EQ(ToRgb(img), *c.expected) << c.name;
    }
}

TEST(TiffLoading, PaletteAndBilevelPictures) {
    // 4-bit palette: 16 entries from a 16-bit colour map, indices widened.
    TiffLayout mapped = Tiff(PHOTOMETRIC_PALETTE, 4, 1);
    // Channel ch of entry i is (i * 16 + ch) * 257, a 16-bit value whose high byte is i * 16 + ch;
    // entry 15 gives F0, F1, F2, that is 0xF0F1F2.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 16; ++i)
            mapped.colourMap.push_back(uint16_t((i * 16 + ch) * 257));
    CImage img;
    // The bytes 0x1F and 0x70 pack the 4-bit indices 1, 15, 7 and 0; the picture is 3 wide, so
    // only the first three are pixels.
    ASSERT_TRUE(Load(EncodeTiff(3, 1, mapped, {Bytes{0x1F, 0x70}}), img));
    EXPECT_EQ(img.GetBits(), 8);
    ASSERT_EQ(img.GetPalette().size(), 16u);
    EXPECT_EQ(img.GetPalette()[15], 0xF0F1F2u);
    EXPECT_EQ(img.GetPixelFast(0, 0), 1u);
    EXPECT_EQ(img.GetPixelFast(1, 0), 15u);
    EXPECT_EQ(img.GetPixelFast(2, 0), 7u);

    // Bilevel, white is zero: 1-bit with a white-then-black palette.
    ASSERT_TRUE(
        Load(EncodeTiff(10, 1, Tiff(PHOTOMETRIC_MINISWHITE, 1, 1), {Bytes{0xA0, 0xC0}}), img));
    EXPECT_EQ(img.GetBits(), 1);
    // 0xA0 and 0xC0 give the bits 1010000011 for the ten pixels; with white as zero, pixels 0, 2,
    // 8 and 9 are black and the rest white.
    const Rgb8 rgb = ToRgb(img);
    EXPECT_EQ(rgb.rgb[0], 0) << "a set bit is black";
    EXPECT_EQ(rgb.rgb[3], 255);
    EXPECT_EQ(rgb.rgb[8 * 3], 0);
    EXPECT_EQ(rgb.rgb[9 * 3], 0);
}

// Baseline TIFF with 12 bits per sample (grey and RGB, white-is-zero too):
// each sample at its nearest 8-bit value, as GraphicsMagick reads the file.
TEST(TiffLoading, TwelveBitSamplesReadAsTheirNearestBytes) {
    const uint32_t w = 5, h = 3;  // odd widths end rows on half a byte
    // Samples are packed most significant bit first into (n * 12 + 7) / 8 bytes; five grey samples
    // fill 60 bits and leave the last half byte zero.
    auto pack = [](const std::vector<uint16_t>& samples) {
        Bytes row((samples.size() * 12 + 7) / 8, 0);
        for (size_t k = 0; k < samples.size(); ++k) {
            const size_t bit = k * 12;
            for (int b = 0; b < 12; ++b)
                if (samples[k] >> (11 - b) & 1)
                    row[(bit + b) / 8] |= uint8_t(0x80 >> ((bit + b) % 8));
        }
        return row;
    };
    // A reproducible sample in 0 to 4095 for each pixel and channel, varied enough to cover the
    // whole 12-bit range.
    auto sample = [](uint32_t x, uint32_t y, int c) {
        return uint16_t((x * 811 + y * 1303 + c * 977) % 4096);
    };
    struct Case {
        const char* name;
        uint16_t photometric, samples;
    } cases[] = {{"rgb", PHOTOMETRIC_RGB, 3},
                 {"grey", PHOTOMETRIC_MINISBLACK, 1},
                 {"grey, white is zero", PHOTOMETRIC_MINISWHITE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> rows;
        for (uint32_t y = 0; y < h; ++y) {
            std::vector<uint16_t> samples;
            for (uint32_t x = 0; x < w; ++x)
                for (int k = 0; k < c.samples; ++k)
                    samples.push_back(sample(x, y, k));
            rows.push_back(pack(samples));
        }
        const Bytes file = EncodeTiff(w, h, Tiff(c.photometric, 12, c.samples), rows);
        CImage img;
        ASSERT_TRUE(Load(file, img));
        ASSERT_EQ(img.GetWidth(), w);
        const Rgb8 rgb = ToRgb(img);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    // Rounds to the nearest of 255 steps: sample 9 gives (2295 + 2047) / 4095 = 1,
                    // sample 8 gives 0, sample 4095 gives 255; grey cases use channel 0 for all
                    // three outputs.
                    uint32_t v = (sample(x, y, c.samples == 3 ? k : 0) * 255 + 2047) / 4095;
                    if (c.photometric == PHOTOMETRIC_MINISWHITE)
                        v = 255 - v;
                    ASSERT_EQ(rgb.rgb[(y * w + x) * 3 + k], v) << x << "," << y;
                }
        // gm is optional here; when present its output may differ from the computed bytes by at
        // most one.
        if (HaveProgram("gm")) {
            const auto ref = DecodeWithGm(WriteScratch("twelve.tif", file));
            ASSERT_TRUE(ref);
            EXPECT_LE(MaxDifference(rgb, *ref), 1);
        }
    }
}

// --- GIF ------------------------------------------------------------------

TEST(GifLoading, FirstFrameWithItsColourMap) {
    const std::vector<uint32_t> global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    GifFrame whole{0, 0, 4, 3, false, {}, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1}};
    GifFrame second{0, 0, 4, 3, false, {}, std::vector<uint8_t>(12, 3)};
    CImage img;
    ASSERT_TRUE(Load(EncodeGif(4, 3, global, 0, {whole, second}), img));
    EXPECT_EQ(img.GetBits(), 8);
    // With no local map the palette is the global colour table as written.
    EXPECT_EQ(img.GetPalette(), global);
    EXPECT_EQ(img.GetPixelFast(1, 0), 1u);
    // Byte 7 of the first frame's indices is 0, while the second frame fills everything with 3, so
    // a 0 at (3, 1) shows only the first frame was drawn.
    EXPECT_EQ(img.GetPixelFast(3, 1), 0u) << "the second frame is not drawn";

    // Interlaced rows land where they belong.
    GifFrame tall{0, 0, 1, 11, true, {}, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}};
    // With 11 rows every interlace pass is present; row y holds index y % 4 however the encoder
    // orders the rows in the stream.
    ASSERT_TRUE(Load(EncodeGif(1, 11, global, 0, {tall}), img));
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ(img.GetPixelFast(0, y), uint32_t(y % 4)) << y;
}

TEST(GifLoading, SmallFrameSitsAtItsOffsetOnTheBackground) {
    const std::vector<uint32_t> global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    GifFrame frame{2, 1, 2, 2, false, {}, {1, 1, 1, 1}};
    CImage img;
    ASSERT_TRUE(Load(EncodeGif(5, 4, global, 3, {frame}), img));
    ASSERT_EQ(img.GetWidth(), 5u);
    ASSERT_EQ(img.GetHeight(), 4u);
    // Pixels outside the 2 x 2 frame at (2, 1), such as (0, 0) and (4, 3), take background index
    // 3.
    EXPECT_EQ(img.GetPixelFast(0, 0), 3u);
    EXPECT_EQ(img.GetPixelFast(2, 1), 1u);
    EXPECT_EQ(img.GetPixelFast(3, 2), 1u);
    EXPECT_EQ(img.GetPixelFast(4, 3), 3u);

    // With a local map the background colour joins the frame's palette.
    GifFrame local{1, 0, 1, 1, false, {0x123456, 0x654321}, {1}};
    ASSERT_TRUE(Load(EncodeGif(2, 1, global, 3, {local}), img));
    const Rgb8 rgb = ToRgb(img);
    // Pixel 0 is outside the frame and shows the background, global entry 3 (blue); pixel 1 is
    // local entry 1, 0x654321.
    EXPECT_EQ(rgb.rgb, (std::vector<uint8_t>{0, 0, 255, 0x65, 0x43, 0x21}));
}

// A GIF whose LZW coder, once its 4096-entry table is full, goes on with the
// table as it is and never sends a clear code (the "deferred clear" the
// format allows). giflib's own writer always clears, so the stream is made
// here: codes grow a bit at 2^n + 1 entries and stay at 12 bits.
Bytes DeferredClearGif(int width, int height, int minCodeSize, const std::vector<uint8_t>& pixels) {
    // clear is the clear code and clear + 1 the end code, so the first free table code is clear +
    // 2; single pixels are their own codes because every pixel is below clear.
    const int clear = 1 << minCodeSize;
    // The table maps a prefix code and the next pixel to the code of the longer string.
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2, size = minCodeSize + 1;
    std::vector<std::pair<int, int>> codes{{clear, size}};
    int current = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const auto found = table.find({current, pixels[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // Once next reaches 4096 no entry is added but coding goes on with the frozen table, which
        // is the deferred clear the decoder must read.
        if (next < 4096)
            table[{current, pixels[i]}] = next++;
        codes.push_back({current, size});
        current = pixels[i];
        if (next == (1 << size) + 1 && size < 12)
            ++size;
    }
    // The string still pending is sent, then the end code, both at the current width.
    codes.push_back({current, size});
    codes.push_back({clear + 1, size});
    Bytes data;
    uint32_t bits = 0;
    int count = 0;
    // Codes are packed least significant bit first as GIF needs; at most 7 bits stay over from the
    // last code plus 12 new ones, so the 32-bit holder never overflows.
    for (const auto& [code, width] : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            data.push_back(static_cast<uint8_t>(bits));
    }
    if (count > 0)
        data.push_back(static_cast<uint8_t>(bits));

    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&gif](int v) {
        gif.push_back(static_cast<uint8_t>(v));
        gif.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    // 0x80 marks a global colour table whose size field minCodeSize - 1 gives 2^minCodeSize
    // entries; background index and aspect are both 0.
    gif.insert(gif.end(), {static_cast<uint8_t>(0x80 | (minCodeSize - 1)), 0, 0});
    // Entry i is i * 255 / (clear - 1); with minCodeSize 2 the ramp is 0, 85, 170, 255.
    for (int i = 0; i < clear; ++i)  // a grey ramp
        gif.insert(gif.end(), 3, static_cast<uint8_t>(i * 255 / (clear - 1)));
    // The image descriptor places one frame over the whole screen with flags 0: no local map, not
    // interlaced.
    gif.push_back(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.push_back(0);
    gif.push_back(static_cast<uint8_t>(minCodeSize));
    // The coded data goes out in sub-blocks of at most 255 bytes, each led by its length.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif.push_back(static_cast<uint8_t>(n));
        gif.insert(gif.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + n));
    }
    // A zero-length block ends the image data and ';' ends the file.
    gif.push_back(0);
    gif.push_back(';');
    return gif;
}

TEST(GifLoading, FullCodeTableWithoutAClearCodeIsRead) {
    // Two colours, pseudo-random (the table fills after a few thousand
    // codes), and 256 colours with long runs after a random start.
    struct Case {
        int width, height, minCodeSize;
        std::vector<uint8_t> pixels;
    } cases[] = {{300, 300, 2, {}}, {400, 400, 8, {}}};
    uint32_t seed = 1;
    for (int i = 0; i < 300 * 300; ++i) {
        seed = 1103515245u * seed + 12345u;
        // The top bit of the linear congruential state gives pixels of 0 or 1.
        cases[0].pixels.push_back(static_cast<uint8_t>(seed >> 31));
    }
    for (int i = 0; i < 400 * 400; ++i) {
        seed = 1103515245u * seed + 12345u;
        // The first 40000 pixels are random bytes; after that runs of 3000 pixels hold i / 3000,
        // from 13 up to 53.
        cases[1].pixels.push_back(i < 40000 ? static_cast<uint8_t>(seed >> 24)
                                            : static_cast<uint8_t>(i / 3000));
    }
    for (const Case& c : cases) {
        CImage img;
        ASSERT_TRUE(Load(DeferredClearGif(c.width, c.height, c.minCodeSize, c.pixels), img))
            << c.minCodeSize;
        ASSERT_EQ(img.GetWidth(), static_cast<uint32_t>(c.width));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += img.GetPixelFast(x, y) != c.pixels[static_cast<size_t>(y * c.width + x)];
        EXPECT_EQ(wrong, 0) << c.minCodeSize;
    }
}

// --- every format: damaged files ------------------------------------------

TEST(DamagedFiles, TruncatedFilesOfEveryFormatAreRefused) {
    const Rgb8 pic = TestPicture(40, 30);
    const std::vector<uint16_t> samples(pic.rgb.begin(), pic.rgb.end());
    std::vector<Bytes> rows(30);
    for (uint32_t y = 0; y < 30; ++y)
        rows[y].assign(pic.rgb.begin() + y * 120, pic.rgb.begin() + (y + 1) * 120);
    std::vector<uint8_t> indices(40 * 30);
    // i * 7 % 4 stays within the four colours of the GIF's palette.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 7 % 4);
    const std::pair<const char*, Bytes> files[] = {
        {"bmp", TinyBmp()},
        {"jpeg", EncodeJpeg(pic, 90, false)},
        {"progressive jpeg", EncodeJpeg(pic, 90, true)},
        {"png", EncodePng(40, 30, Png(PNG_COLOR_TYPE_RGB, 8, false, {}), samples)},
        {"tiff", EncodeTiff(40, 30, Tiff(PHOTOMETRIC_RGB, 8, 3), rows)},
        {"gif", EncodeGif(40, 30, {0, 0xFF, 0xFF00, 0xFF0000}, 0,
                          {GifFrame{0, 0, 40, 30, false, {}, indices}})},
    };
    for (const auto& [name, file] : files) {
        CImage whole;
        // The whole file must load first, so a refusal of a cut copy is due to the cut alone.
        ASSERT_TRUE(Load(file, whole)) << name;
        for (double fraction : {0.1, 0.5, 0.8, 0.95}) {
            // A 1000-byte file cut at 0.5 is offered as its first 500 bytes.
            const size_t cut = size_t(double(file.size()) * fraction);
            // A marker whose width and pixel must survive each refused load.
            CImage img(1, 1, 24, 0x777777);
            EXPECT_FALSE(LoadImageMemory(file.data(), cut, img)) << name << " cut at " << cut;
            EXPECT_EQ(img.GetWidth(), 1u) << name;
            EXPECT_EQ(img.GetPixelFast(0, 0), 0x777777u) << name;
        }
    }
}

}  // namespace
