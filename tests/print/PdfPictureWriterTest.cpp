// The PDF picture writer: the picture's samples come back exactly, for every
// depth a picture may have, in the rectangle asked for, on a page poppler
// reads; an unwritable target fails and leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "ParallelRows.h"
#include "PdfContent.h"
#include "PictureRows.h"
#include "PrintFileWriter.h"
#include "PrintTestSupport.h"

namespace {

namespace fs = std::filesystem;
using pelorin::PdfPlacement;

// The picture as red, green, blue samples, rows top first.
std::vector<unsigned char> Samples(const CStdImage& picture) {
    std::vector<unsigned char> rgb;
    const std::vector<uint32_t>& palette = picture.GetPalette();
    for (uint32_t y = 0; y < picture.GetHeight(); ++y)
        for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
            uint32_t v = picture.GetPixelFast(int(x), int(y));
            if (picture.GetBits() != 24)
                v = v < palette.size() ? palette[v] : 0;
            rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    return rgb;
}

CStdImage Picture(int w, int h, uint16_t bits) {
    CStdImage p(uint32_t(w), uint32_t(h), bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Flat rows, ramps and noise-like values, so runs and literals mix.
            const uint32_t v = y % 7 == 0 ? 0x123456u : uint32_t(x * 2654435761u ^ y * 40503u);
            p.SetPixelFast(x, y, bits == 24 ? v & 0xFFFFFFu : bits == 8 ? v & 0xFF : v & 1);
        }
    if (bits == 8) {
        std::vector<uint32_t> palette(200);  // indices 200 to 255 lie past it: black
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = uint32_t(i * 0x010203u) & 0xFFFFFFu;
        p.SetPalette(palette);
    }
    return p;
}

TEST(PdfPictureWriter, EveryDepthComesBackExactlyInItsRectangle) {
    const pelorin::ParallelLimits saved = pelorin::GetParallelLimits();
    pelorin::SetParallelLimits({0, 1024});  // many parts compressed side by side
    const std::string path = TestOutputPath("pdf-picture-writer.pdf");
    struct Case {
        int w, h;
        uint16_t bits;
        PdfPlacement placement;
    };
    const Case cases[] = {
        {613, 401, 24, {595, 842, 36, 54, 300.5, 200.25}},
        {77, 950, 8, {612, 792, 10, 10, 0, 0}},  // from the pixels at 150 dpi
        {1, 1, 1, {283, 425, 0, 0, 100, 50}},
    };
    // Titles: PDF's own escapes, and UTF-16 for names beyond ASCII (a byte
    // that is not UTF-8 becomes the replacement character).
    const char* const titles[] = {"Title (with) \\ parentheses",
                                  "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\x9E.pip", "bad\xFF.pip"};
    const char* const readBack[] = {"Title (with) \\ parentheses",
                                    "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\x9E.pip",
                                    "bad\xEF\xBF\xBD.pip"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.bits);
        const CStdImage picture = Picture(c.w, c.h, c.bits);
        const auto writer = pelorin::OpenPdfPictureWriter(path, c.placement, titles[k]);
        ASSERT_TRUE(pelorin::WritePictureRows(picture, 150.0, *writer));
        EXPECT_EQ(PdfTitle(path), readBack[k]);
        PdfPage page;
        std::string error;
        ASSERT_TRUE(ReadPdfFirstPage(path, page, error)) << error;
        EXPECT_DOUBLE_EQ(page.width, c.placement.pageWidth);
        EXPECT_DOUBLE_EQ(page.height, c.placement.pageHeight);
        ASSERT_EQ(page.images.size(), 1u);
        const PdfImageDraw& img = page.images[0];
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.filter, "FlateDecode");
        EXPECT_TRUE(img.FirstRowOnTop());
        EXPECT_TRUE(img.samples == Samples(picture));
        const double w = c.placement.width > 0 ? c.placement.width : c.w * 72.0 / 150;
        const double h = c.placement.height > 0 ? c.placement.height : c.h * 72.0 / 150;
        EXPECT_NEAR(img.Left(), c.placement.left, 1e-3);
        EXPECT_NEAR(img.Top(page.height), c.placement.top, 1e-3);
        EXPECT_NEAR(img.Right() - img.Left(), w, 1e-3);
        EXPECT_NEAR(img.Bottom(page.height) - img.Top(page.height), h, 1e-3);
    }
    // Rows made by the writer part by part (20 parts: two batches), each
    // once, or twice for the row above a part (its filter reads it).
    {
        const CStdImage picture = Picture(4000, 401, 24);
        const std::vector<unsigned char> rgb = Samples(picture);
        const std::string madePath = TestOutputPath("pdf-picture-writer-made.pdf");
        const auto writer = pelorin::OpenPdfPictureWriter(madePath, {}, "made");
        std::vector<std::atomic<int>> made(401);
        ASSERT_TRUE(pelorin::WritePicture(*writer, 4000, 401, 300.0,
                                          {[&](int y0, int count, uint8_t* out) {
                                               for (int y = y0; y < y0 + count; ++y)
                                                   ++made[size_t(y)];
                                               std::copy_n(&rgb[size_t(y0) * 4000 * 3],
                                                           size_t(count) * 4000 * 3, out);
                                           },
                                           0}));
        for (const auto& m : made)
            ASSERT_TRUE(m == 1 || m == 2) << m;
        PdfPage page;
        std::string error;
        ASSERT_TRUE(ReadPdfFirstPage(madePath, page, error)) << error;
        ASSERT_EQ(page.images.size(), 1u);
        EXPECT_TRUE(page.images[0].samples == rgb);
    }
    pelorin::SetParallelLimits(saved);

    // poppler reads the file as a one-page PDF with its image.
    FILE* p = ::popen(("pdfimages -list '" + path + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string listing;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        listing.append(buf, n);
    if (::pclose(p) != 0)
        GTEST_SKIP() << "pdfimages not available: " << listing;
    EXPECT_NE(listing.find("image       1     1  rgb     3   8  image  no"), std::string::npos)
        << listing;
}

TEST(PdfPictureWriter, UnwritableTargetFailsAndLeavesNothing) {
    const fs::path dir = TestOutputPath("pdf-picture-writer-missing");
    fs::remove_all(dir);
    const std::string path = (dir / "no-folder" / "out.pdf").string();
    const auto writer = pelorin::OpenPdfPictureWriter(path, {}, "x");
    EXPECT_FALSE(pelorin::WritePictureRows(Picture(10, 10, 24), 72.0, *writer));
    EXPECT_FALSE(fs::exists(path));
    // An empty picture is refused before anything is written.
    const std::string other = TestOutputPath("pdf-picture-writer-empty.pdf");
    fs::remove(other);
    const auto empty = pelorin::OpenPdfPictureWriter(other, {}, "x");
    EXPECT_FALSE(pelorin::WritePictureRows(CStdImage(), 72.0, *empty));
}

}  // namespace
