#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StdImage.h"

namespace {

TEST(StdImage, AccessorsFollowTheValueConvention) {
    CImage img(4, 3, 24, 0);
    img.SetPixelFast(1, 2, 1000);  // 0x0003E8: blue 232, green 3
    EXPECT_EQ(img.Row(2)[3], 232);
    EXPECT_EQ(img.Row(2)[4], 3);
    EXPECT_EQ(img.Row(2)[5], 0);
    EXPECT_EQ(img.GetPixelFast(1, 2), 1000u);
    img.SetPixelFast(0, 0, 0xC80000);
    EXPECT_EQ(img.Row(0)[2], 200);

    CImage bits(10, 1, 1, 0);
    bits.SetPixelFast(0, 0, 5);
    bits.SetPixelFast(9, 0, 1);
    EXPECT_EQ(bits.Row(0)[0], 0x80);
    EXPECT_EQ(bits.Row(0)[1], 0x40);
    EXPECT_EQ(bits.GetPixelFast(9, 0), 1u);
    EXPECT_EQ(bits.GetPalette().size(), 2u);
    EXPECT_EQ(CByteImage(3, 3).GetPalette().size(), 256u);
}

TEST(StdImage, RefusesBadGeometryWithoutAllocating) {
    CImage img;
    EXPECT_FALSE(img.Alloc(0, 10, 24));
    EXPECT_FALSE(img.Alloc(10, 10, 16));
    // Past the memory budget (4 GiB of pixels), whatever the sides.
    EXPECT_FALSE(img.Alloc(70000, 70000, 24));  // 14.7 GB
    EXPECT_FALSE(img.Alloc(1u << 30, 1, 8));    // past the side guard
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_EQ(img.GetWidth(), 0u);
}

TEST(StdImage, ALoweredBudgetRefusesAndIsNamedInTheMessage) {
    CStdImage::SetMemoryBudgetBytes(uint64_t{1} << 20);  // 1 MiB
    CImage img;
    EXPECT_TRUE(img.Alloc(512, 512, 24));    // 768 KiB
    EXPECT_FALSE(img.Alloc(1024, 512, 24));  // 1.5 MiB
    EXPECT_NE(CStdImage::BudgetMessage(1024, 512).find("memory budget of 1 MiB"),
              std::string::npos);
    CStdImage::SetMemoryBudgetBytes(CStdImage::kMemoryBudgetBytes);
    EXPECT_TRUE(img.Alloc(1024, 512, 24));
}

TEST(StdImage, CopySubImageBoundsAreInclusiveExclusive) {
    CImage src(5, 4, 24, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.SetPixelFast(x, y, uint32_t(y * 10 + x));
    CImage dst;
    EXPECT_TRUE(dst.CopySubImage(src, 1, 1, 5, 4));  // xmax == width accepted
    EXPECT_EQ(dst.GetWidth(), 4u);
    EXPECT_EQ(dst.GetHeight(), 3u);
    EXPECT_EQ(dst.GetPixelFast(0, 0), 11u);
    EXPECT_EQ(dst.GetPixelFast(3, 2), 34u);

    const struct {
        int x0, y0, x1, y1;
    } bad[] = {{0, 0, 6, 4}, {0, 0, 5, 5}, {-1, 0, 3, 3}, {2, 0, 2, 3}, {0, 3, 3, 1}};
    for (auto r : bad) {
        EXPECT_FALSE(dst.CopySubImage(src, r.x0, r.y0, r.x1, r.y1));
        EXPECT_EQ(dst.GetWidth(), 4u);  // unchanged
    }
    CImage empty;
    EXPECT_FALSE(dst.CopySubImage(empty, 0, 0, 1, 1));
    // In place: source and destination the same container.
    EXPECT_TRUE(dst.CopySubImage(dst, 1, 0, 2, 1));
    EXPECT_EQ(dst.GetPixelFast(0, 0), 12u);
}

TEST(StdImage, DrawLineIncludesBothEnds) {
    CImage img(11, 11, 8, 0);
    img.DrawLine({0, 5}, {10, 5}, 7);
    img.DrawLine({5, 0}, {5, 10}, 9);
    img.DrawLine({0, 0}, {10, 3}, 3);
    for (int x = 1; x <= 10; ++x) {
        if (x != 5) {
            EXPECT_EQ(img.GetPixelFast(x, 5), 7u);
        }
    }
    EXPECT_EQ(img.GetPixelFast(5, 0), 9u);
    EXPECT_EQ(img.GetPixelFast(5, 10), 9u);
    EXPECT_EQ(img.GetPixelFast(0, 0), 3u);
    EXPECT_EQ(img.GetPixelFast(10, 3), 3u);
    img.DrawLine({-5, -5}, {20, 20}, 1);  // clipped, no crash
    EXPECT_EQ(img.GetPixelFast(10, 10), 1u);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(StdImage, BmpLayoutPadsRowsBottomUp) {
    CImage img(3, 2, 24, 0);
    img.SetPixelFast(0, 0, 0x010203);  // top-left
    img.SetPixelFast(2, 1, 0x0A0B0C);  // bottom-right
    const std::string path = ::testing::TempDir() + "/three_by_two.BMP";
    ASSERT_TRUE(img.Save(path));
    auto b = ReadAll(path);
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[10], 54);  // pixel offset
    EXPECT_EQ(b[14], 40);  // header size
    EXPECT_EQ(b[28], 24);  // depth
    EXPECT_EQ(b[34], 24);  // image size 2 * 12
    // First stored row is the bottom row: its last pixel is (C, B, A) then 3 pad bytes.
    EXPECT_EQ(b[54 + 6], 0x0C);
    EXPECT_EQ(b[54 + 8], 0x0A);
    EXPECT_EQ(b[54 + 9], 0);
    EXPECT_EQ(b[54 + 11], 0);
    EXPECT_EQ(b[54 + 12], 0x03);  // top row, first pixel, blue byte
    std::remove(path.c_str());
}

TEST(StdImage, SaveRefusesUnknownExtensionAndEmptyPicture) {
    const std::string path = ::testing::TempDir() + "/never.png";
    EXPECT_FALSE(CImage(2, 2, 24).Save(path));
    EXPECT_FALSE(CImage().Save(::testing::TempDir() + "/empty.bmp"));
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_FALSE(CImage(2, 2, 24).Save("/nonexistent-dir/x.bmp"));
}

TEST(StdImage, PaletteBmpCarriesItsColourTable) {
    CImage img(5, 1, 8, 0);
    img.SetPalette({0x112233, 0x445566});
    img.SetPixelFast(4, 0, 1);
    const std::string path = ::testing::TempDir() + "/pal.bmp";
    ASSERT_TRUE(img.Save(path));
    auto b = ReadAll(path);
    EXPECT_EQ(b[10], 54 + 8);
    EXPECT_EQ(b[46], 2);  // colours used
    EXPECT_EQ(b[54], 0x33);
    EXPECT_EQ(b[56], 0x11);
    EXPECT_EQ(b.size(), 54u + 8 + 8);  // 5 bytes padded to 8
    std::remove(path.c_str());
}

}  // namespace

// Large pictures live in blocks that start on a 2 MiB boundary (so the kernel
// can give them huge pages) and hold every byte asked for; smaller ones come
// from the heap. Borrowed pixels are never freed by the picture, and a copy
// owns its own.
TEST(StdImage, PixelBlocksHoldTheirBytesAndLargeOnesStartOnAHugePage) {
    constexpr size_t kHuge = size_t{2} << 20;
    for (const size_t bytes : {size_t{1}, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 12345}) {
        pelorin::PixelBlock block = pelorin::AllocatePixelBlock(bytes);
        ASSERT_TRUE(block) << bytes;
        if (bytes >= kHuge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % kHuge, 0u) << bytes;
        }
        for (size_t i = 0; i < bytes; i += 997)
            block[i] = uint8_t(i);
        block[bytes - 1] = 0xA5;
        for (size_t i = 0; i + 1 < bytes; i += 997)
            ASSERT_EQ(block[i], uint8_t(i)) << bytes;
        EXPECT_EQ(block[bytes - 1], 0xA5) << bytes;
    }

    for (const size_t bytes : {size_t{3}, (size_t{256} << 10) - 1, size_t{256} << 10, kHuge + 5}) {
        const pelorin::PixelBlock zeros = pelorin::AllocateZeroedBlock(bytes);
        ASSERT_TRUE(zeros) << bytes;
        EXPECT_EQ(std::count(zeros.get(), zeros.get() + bytes, 0), std::ptrdiff_t(bytes)) << bytes;
    }

    std::vector<uint8_t> memory(CStdImage::StrideFor(3, 24) * 2, 7);
    {
        CImage borrowed;
        ASSERT_TRUE(borrowed.AttachBorrowed(memory.data(), 3, 2, 24));
        EXPECT_EQ(borrowed.Data(), memory.data());
        borrowed.SetPixelFast(1, 1, 0x010203);
        const CImage copy = borrowed;
        EXPECT_NE(copy.Data(), memory.data());
        EXPECT_TRUE(copy.SameContent(borrowed));
        EXPECT_FALSE(borrowed.AttachBorrowed(nullptr, 3, 2, 24));
    }
    EXPECT_EQ(memory[0], 7);  // still ours after the pictures are gone
}
