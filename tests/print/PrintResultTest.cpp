// The printed picture: exact physical size, at the printable area's corner,
// stored losslessly and pixel for pixel as the picture.
#include <gtest/gtest.h>

#include <QProcess>

#include <random>

#include "PdfContent.h"
#include "PrintResult.h"
#include "PrintTestSupport.h"
#include "PrinterActions.h"
#include "ScriptedDesktop.h"
#include "UserMessages.h"

namespace {

using pelorin::PrintGeometry;

CStdImage RandomPicture(uint32_t w, uint32_t h, uint16_t bits, std::vector<uint32_t> palette = {}) {
    CStdImage img(w, h, bits);
    std::mt19937 rng(w * 31 + h + bits);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelFast(int(x), int(y), rng() & 0xFFFFFFu);
    if (!palette.empty())
        img.SetPalette(std::move(palette));
    return img;
}

// The samples a lossless PDF image must hold for the picture: RGB rows, or
// one grey byte per pixel when the PDF keeps a grey picture as grey.
std::vector<unsigned char> ExpectedSamples(const CStdImage& img, bool grey) {
    std::vector<unsigned char> out;
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            uint32_t v = img.GetPixelFast(int(x), int(y));
            if (img.GetBits() != 24)
                v = img.GetPalette()[v];
            if (grey) {
                out.push_back(static_cast<unsigned char>(v));
            } else {
                out.push_back(static_cast<unsigned char>(v >> 16));
                out.push_back(static_cast<unsigned char>(v >> 8));
                out.push_back(static_cast<unsigned char>(v));
            }
        }
    }
    return out;
}

PdfPage ReadPage(const std::string& path) {
    PdfPage page;
    std::string error;
    EXPECT_TRUE(ReadPdfFirstPage(path, page, error)) << error;
    return page;
}

struct SizeCase {
    const char* name;
    PrintGeometry geometry;
    double widthCm, heightCm;  // expected printed size
};

// Every case runs through the window's printer and through the command line's
// PDF writer: both must give the same page.
template <class Case>
std::string CaseName(const testing::TestParamInfo<std::tuple<Case, PdfVia>>& i) {
    return std::string(std::get<0>(i.param).name) + "_" + PdfViaName(std::get<1>(i.param));
}

class PrintedSize : public testing::TestWithParam<std::tuple<SizeCase, PdfVia>> {};

TEST_P(PrintedSize, PictureCoversExactlyThePrintSizeFromThePrintableCorner) {
    const auto& [c, via] = GetParam();
    const std::string path =
        TestOutputPath(std::string("size_") + c.name + "_" + PdfViaName(via) + ".pdf");
    TestPdfTarget target(path, via);
    // The picture's pixel count does not enter the size: a small one will do.
    const CStdImage picture = RandomPicture(568, 392, 24);
    pelorin::ScriptedDesktop desktop;
    ASSERT_TRUE(pelorin::PrintResultTo(target, picture, c.geometry));
    EXPECT_TRUE(desktop.messages.empty());

    const PdfPage page = ReadPage(path);
    ASSERT_EQ(page.images.size(), 1u);
    const PdfImageDraw& img = page.images[0];
    EXPECT_NEAR(img.Right() - img.Left(), c.widthCm * kPointsPerCm, kHundredthMm);
    EXPECT_NEAR(img.Bottom(page.height) - img.Top(page.height), c.heightCm * kPointsPerCm,
                kHundredthMm);
    EXPECT_NEAR(img.Left(), kAreaLeft, kHundredthMm);
    EXPECT_NEAR(img.Top(page.height), kAreaTop, kHundredthMm);
    EXPECT_TRUE(img.FirstRowOnTop());
}

INSTANTIATE_TEST_SUITE_P(
    Print, PrintedSize,
    testing::Combine(testing::Values(
                         // The computation's example: 13.962 x 9.973 cm with a 4.966 mm margin.
                         // Whole pixels per inch would print it 14.47 cm wide instead of 14.4586.
                         SizeCase{
                             "threeD", {13.962f, 9.973f, 4.966f, false}, 13.962 + 0.4966, 9.973},
                         SizeCase{"flip", {13.962f, 9.973f, 4.966f, true}, 13.962, 9.973 + 0.4966},
                         SizeCase{"noMargin", {5.0f, 20.0f, 0.0f, false}, 5.0, 20.0}),
                     testing::Values(PdfVia::Printer, PdfVia::Writer)),
    CaseName<SizeCase>);

struct PixelCase {
    const char* name;
    uint16_t bits;
    bool greyPalette;  // may be stored as grey or as RGB, but losslessly
};

class PrintedPixels : public testing::TestWithParam<std::tuple<PixelCase, PdfVia>> {};

TEST_P(PrintedPixels, PictureIsEmbeddedLosslesslyPixelForPixel) {
    const auto& [c, via] = GetParam();
    const std::string path =
        TestOutputPath(std::string("pixels_") + c.name + "_" + PdfViaName(via) + ".pdf");
    TestPdfTarget target(path, via);
    std::vector<uint32_t> palette;
    if (c.bits == 8 && !c.greyPalette)
        for (uint32_t i = 0; i < 256; ++i)
            palette.push_back((i << 16) | ((255 - i) << 8) | (i / 2));
    // An odd width: rows padded in the container must not shift in the PDF.
    const CStdImage picture = RandomPicture(301, 97, c.bits, palette);
    pelorin::ScriptedDesktop desktop;
    ASSERT_TRUE(pelorin::PrintResultTo(target, picture, {10.0f, 3.0f, 0.0f, false}));

    const PdfPage page = ReadPage(path);
    ASSERT_EQ(page.images.size(), 1u);
    const PdfImageDraw& img = page.images[0];
    EXPECT_EQ(img.filter, "FlateDecode");  // not DCTDecode (JPEG)
    EXPECT_EQ(img.width, 301);
    EXPECT_EQ(img.height, 97);
    EXPECT_EQ(img.bitsPerComponent, 8);
    ASSERT_TRUE(img.colourSpace == "DeviceRGB" ||
                (c.greyPalette && img.colourSpace == "DeviceGray"))
        << img.colourSpace;
    EXPECT_TRUE(img.samples == ExpectedSamples(picture, img.colourSpace == "DeviceGray"));

    // poppler's own reading of the file agrees: one image, stored as "image" (Flate).
    QProcess pdfimages;
    pdfimages.start("pdfimages", {"-list", QString::fromStdString(path)});
    if (!pdfimages.waitForFinished(20000))
        GTEST_SKIP() << "pdfimages not available";
    const QStringList lines =
        QString::fromUtf8(pdfimages.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);  // header, rule, one image
    const QStringList cols = lines[2].simplified().split(' ');
    EXPECT_EQ(cols[3], "301");
    EXPECT_EQ(cols[4], "97");
    EXPECT_EQ(cols[8], "image");
}

INSTANTIATE_TEST_SUITE_P(Print, PrintedPixels,
                         testing::Combine(testing::Values(PixelCase{"rgb24", 24, false},
                                                          PixelCase{"grey8", 8, true},
                                                          PixelCase{"colourPalette8", 8, false}),
                                          testing::Values(PdfVia::Printer, PdfVia::Writer)),
                         CaseName<PixelCase>);

TEST(PrintResult, CancelledPrinterDialogPrintsNothing) {
    EnsureQtApp();
    pelorin::ScriptedDesktop desktop;  // no answer queued: the dialog is cancelled
    const CStdImage picture = RandomPicture(20, 10, 24);
    EXPECT_FALSE(pelorin::PrintResult(nullptr, picture, {}));
    ASSERT_EQ(desktop.requests.size(), 1u);
    EXPECT_EQ(desktop.requests[0].kind, "printer");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(PrintResult, ThroughTheDialogPrintsToTheChosenPrinter) {
    EnsureQtApp();
    const std::string path = TestOutputPath("dialog.pdf");
    std::filesystem::remove(path);
    pelorin::ScriptedDesktop desktop;
    desktop.Queue(pelorin::ScriptedDesktop::Answer::PrintToPdf(path));
    const CStdImage picture = RandomPicture(20, 10, 24);
    EXPECT_TRUE(pelorin::PrintResult(nullptr, picture, {}));
    EXPECT_EQ(ReadPage(path).images.size(), 1u);
}

TEST(PrintResult, PrinterThatCannotStartIsReportedAndNothingIsWritten) {
    for (const PdfVia via : {PdfVia::Printer, PdfVia::Writer}) {
        SCOPED_TRACE(PdfViaName(via));
        const std::string path = TestOutputPath("no-such-folder/out.pdf");
        TestPdfTarget target(path, via);
        pelorin::ScriptedDesktop desktop;
        pelorin::RecordingMessageSink sink;  // where the writer tells the user
        const CStdImage picture = RandomPicture(20, 10, 24);
        EXPECT_FALSE(pelorin::PrintResultTo(target, picture, {}));
        std::vector<std::string> told = desktop.messages;
        told.insert(told.end(), sink.messages.begin(), sink.messages.end());
        EXPECT_EQ(told, std::vector<std::string>{"Printer wouldn't initalize"});
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// Asked in the printer dialog: the picture centred on the printable area and
// crop marks outside its corners; the document is named after the project.
TEST(PrintResult, CentredWithCropMarksAndNamedAfterTheProject) {
    const CStdImage picture = RandomPicture(300, 200, 24);
    const PrintGeometry geometry{6.0f, 4.0f, 0.0f, false};
    for (const PdfVia via : {PdfVia::Printer, PdfVia::Writer}) {
        SCOPED_TRACE(PdfViaName(via));
        const std::string path = TestOutputPath(std::string("marks_") + PdfViaName(via) + ".pdf");
        {
            TestPdfTarget target(path, via);
            ASSERT_TRUE(pelorin::PrintResultTo(target, picture, geometry,
                                               {true, true, "/some/folder/été.pip"}));
        }
        EXPECT_EQ(PdfTitle(path), "été.pip");
        const PdfPage page = ReadPage(path);
        ASSERT_EQ(page.images.size(), 1u);
        const PdfImageDraw& img = page.images[0];
        // The test layout's margins are equal on opposite sides.
        EXPECT_NEAR(img.Left(), page.width - img.Right(), kHundredthMm);
        EXPECT_NEAR(img.Top(page.height), page.height - img.Bottom(page.height), kHundredthMm);

        // Each corner has its two marks, 3 to 8 mm away, and they never touch
        // the picture.
        const GreyPage grey = RenderGrey(path, 288);
        ASSERT_GT(grey.width, 0) << "pdftoppm (poppler-utils) could not draw the page";
        const double out = 5.5 * kPointsPerMm, near = 1.5 * kPointsPerMm;
        for (const double x : {img.Left(), img.Right()}) {
            for (const double y : {img.Top(page.height), img.Bottom(page.height)}) {
                const double sx = x == img.Left() ? -1 : 1, sy = y == img.Top(page.height) ? -1 : 1;
                EXPECT_EQ(grey.DarkestNear(x + sx * out, y, 288), 0) << x << "," << y;
                EXPECT_EQ(grey.DarkestNear(x, y + sy * out, 288), 0) << x << "," << y;
                EXPECT_EQ(grey.DarkestNear(x + sx * near, y, 288), 255) << x << "," << y;
            }
        }
    }
}

// Unless asked, the page is as it always was: the picture at the printable
// area's corner, no marks, "Pelorin" for a project never saved.
TEST(PrintResult, NoCentringNoMarksUnlessAsked) {
    const CStdImage picture = RandomPicture(300, 200, 24);
    const std::string path = TestOutputPath("plain_writer.pdf");
    {
        TestPdfTarget target(path, PdfVia::Writer);
        ASSERT_TRUE(pelorin::PrintResultTo(target, picture, {6.0f, 4.0f, 0.0f, false}));
    }
    EXPECT_EQ(PdfTitle(path), "Pelorin");
    const PdfPage page = ReadPage(path);
    ASSERT_EQ(page.images.size(), 1u);
    EXPECT_NEAR(page.images[0].Left(), 36.0, kHundredthMm);
    const GreyPage grey = RenderGrey(path, 288);
    ASSERT_GT(grey.width, 0);
    const double right = page.images[0].Right(), top = page.images[0].Top(page.height);
    EXPECT_EQ(grey.DarkestNear(right + 5.5 * kPointsPerMm, top, 288), 255);
}

TEST(PrintResult, EmptyPicturePrintsAnEmptyPage) {
    for (const PdfVia via : {PdfVia::Printer, PdfVia::Writer}) {
        SCOPED_TRACE(PdfViaName(via));
        const std::string path = TestOutputPath(std::string("empty_") + PdfViaName(via) + ".pdf");
        TestPdfTarget target(path, via);
        pelorin::ScriptedDesktop desktop;
        EXPECT_TRUE(pelorin::PrintResultTo(target, CStdImage(), {}));
        const PdfPage page = ReadPage(path);
        EXPECT_NEAR(page.width, 595.0, 1.0);  // one A4 page
        EXPECT_TRUE(page.images.empty());
    }
}

}  // namespace
