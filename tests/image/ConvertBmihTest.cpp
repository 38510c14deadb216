// The packed-DIB conversion: depth, palette count, stride and row order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian 32-bit store.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A DIB with the given header fields, palette entries i -> (i, 2i, 3i) and
// rows filled by the caller (bottom-up, DIB stride).
Bytes MakeDib(int32_t width, int32_t height, uint16_t bits, uint32_t clrUsed,
              uint32_t tableEntries) {
    // Rows are rounded up to whole 32-bit words: 5 pixels at 8 bits give (40 + 31) / 32 * 4 = 8
    // bytes, and 7 pixels at 24 bits give 24.
    const size_t stride = (size_t(std::abs(width)) * bits + 31) / 32 * 4;
    // There is no file header: the 40-byte info header starts at byte 0, followed by the table,
    // then the rows.
    Bytes b(40 + 4 * tableEntries + stride * size_t(std::abs(height)), 0);
    Put32(b, 0, 40);
    Put32(b, 4, uint32_t(width));
    Put32(b, 8, uint32_t(height));
    // Planes is 1, compression stays 0, and only the low byte of the depth is written.
    b[12] = 1;
    b[14] = uint8_t(bits);
    Put32(b, 32, clrUsed);
    // The table length is independent of clrUsed, so a test can declare more colours than it
    // stores.
    for (uint32_t i = 0; i < tableEntries; ++i) {
        b[40 + 4 * i] = uint8_t(3 * i);      // blue
        b[40 + 4 * i + 1] = uint8_t(2 * i);  // green
        b[40 + 4 * i + 2] = uint8_t(i);      // red
        b[40 + 4 * i + 3] = 0xEE;            // reserved, ignored
    }
    return b;
}

// Rows are numbered in memory order, so row 0 is the bottom of a positive-height bitmap.
uint8_t* PixelRow(Bytes& dib, uint32_t tableEntries, size_t stride, uint32_t row) {
    return dib.data() + 40 + 4 * tableEntries + stride * row;
}

TEST(ConvertBmih, ThirtyTwoBitsKeepBlueGreenRedAndDropTheFourthByte) {
    Bytes dib = MakeDib(2, 1, 32, 0, 0);
    const uint8_t px[] = {10, 20, 30, 99, 40, 50, 60, 77};
    std::memcpy(PixelRow(dib, 0, 8, 0), px, 8);
    CImage img;
    ASSERT_TRUE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size(), img));
    EXPECT_EQ(img.GetBits(), 24);
    EXPECT_TRUE(img.GetPalette().empty());
    // Bytes 10, 20, 30 are blue, green, red, giving 0x1E140A; the fourth byte is dropped.
    EXPECT_EQ(img.GetPixelFast(0, 0), 0x1E140Au);
    EXPECT_EQ(img.GetPixelFast(1, 0), 0x3C3228u);
}

TEST(ConvertBmih, OddWidthRowsReadWithStrideAndTurnedTopDown) {
    // 5 x 3 at 8 bits: rows of 5 bytes stored with a stride of 8.
    Bytes dib = MakeDib(5, 3, 8, 0, 256);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t x = 0; x < 5; ++x)
            PixelRow(dib, 256, 8, r)[x] = uint8_t(10 * r + x);
    CImage img;
    ASSERT_TRUE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size(), img));
    ASSERT_EQ(img.GetWidth(), 5u);
    ASSERT_EQ(img.GetHeight(), 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.GetPixelFast(x, y), uint32_t(10 * (2 - y) + x)) << x << "," << y;
    ASSERT_EQ(img.GetPalette().size(), 256u);
    // Entry 7 is red 7, green 14, blue 21.
    EXPECT_EQ(img.GetPalette()[7], 0x070E15u);
}

TEST(ConvertBmih, PaletteCountFollowsDeclaredColours) {
    struct Case {
        uint16_t bits;
        uint32_t clrUsed;
        size_t expected;
    };
    const Case cases[] = {
        {8, 16, 16}, {8, 0, 256}, {1, 0, 2}, {24, 0, 0}, {32, 0, 0},
    };
    for (const Case& c : cases) {
        // With no declared count, 256 entries are stored for 8 bits, 2 for 1 bit, and none for 24
        // or 32.
        const uint32_t table = c.clrUsed ? c.clrUsed : uint32_t(c.expected);
        Bytes dib = MakeDib(3, 2, c.bits, c.clrUsed, table);
        CImage img;
        ASSERT_TRUE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size(), img))
            << c.bits << " bits";
        EXPECT_EQ(img.GetPalette().size(), c.expected) << c.bits << " bits";
        EXPECT_EQ(img.GetBits(), c.bits == 32 ? 24 : c.bits);
    }
}

TEST(ConvertBmih, UnsupportedDepthsAreRefusedWithTheLineOnStandardOutput) {
    // Depths 4, 16 and 2 are refused, unlike the 1, 8, 24 and 32 accepted above.
    for (uint16_t bits : {4, 16, 2}) {
        Bytes dib = MakeDib(4, 2, bits, 0, 0);
        CImage img(2, 2, 8, 5);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size(), img));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error CPaintlibConvert::ConvertBMIHToCStdImage b/p not supported\n");
        EXPECT_EQ(img.GetWidth(), 2u) << "picture must stay as it was";
        EXPECT_EQ(img.GetPixelFast(1, 1), 5u);
    }
}

TEST(ConvertBmih, BuffersShorterThanTheyClaimAreRefused) {
    Bytes dib = MakeDib(7, 5, 24, 0, 0);
    CImage img(1, 1, 24, 0x123456);
    // The full buffer is 40 + 5 * 24 = 160 bytes: a cut at 0 or 39 leaves part of the header, 40
    // leaves no pixels, and 138 leaves only 2 bytes of the last row.
    for (size_t cut : {size_t(0), size_t(39), size_t(40), dib.size() - 22}) {
        EXPECT_FALSE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), cut, img)) << cut;
        EXPECT_EQ(img.GetPixelFast(0, 0), 0x123456u);
    }
    // The last row may lack its padding (21 bytes of 24).
    EXPECT_TRUE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size() - 3, img));
    // A table larger than 256 entries or a zero width is not a bitmap.
    Bytes bigTable = MakeDib(2, 2, 8, 100000, 0);
    EXPECT_FALSE(CPaintlibConvert::ConvertBMIHToCStdImage(bigTable.data(), bigTable.size(), img));
    Bytes noWidth = MakeDib(0, 2, 8, 0, 256);
    EXPECT_FALSE(CPaintlibConvert::ConvertBMIHToCStdImage(noWidth.data(), noWidth.size(), img));
}

TEST(ConvertBmih, NegativeHeightIsATopDownBitmap) {
    Bytes dib = MakeDib(1, -2, 24, 0, 0);
    // A single 24-bit pixel has a stride of 4; byte 1 is blue, so the pixel reads as 1.
    PixelRow(dib, 0, 4, 0)[0] = 1;  // first row in memory is the top
    PixelRow(dib, 0, 4, 1)[0] = 2;
    CImage img;
    ASSERT_TRUE(CPaintlibConvert::ConvertBMIHToCStdImage(dib.data(), dib.size(), img));
    EXPECT_EQ(img.GetHeight(), 2u);
    EXPECT_EQ(img.GetPixelFast(0, 0), 1u);
    EXPECT_EQ(img.GetPixelFast(0, 1), 2u);
}

}  // namespace
