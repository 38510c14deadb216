// The lens test page read back from its PDF: every line measures its width in
// whole lenses, its columns repeat at the tested pitch, the labels and the
// header stand where the page puts them.
#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

#include "LensPattern.h"
#include "LensTestPage.h"
#include "PdfContent.h"
#include "PrintTestSupport.h"
#include "PrinterActions.h"
#include "ScriptedDesktop.h"

namespace {

using pelorin::LensTestParameters;

constexpr double kPointsPerInch = 72.0;

struct Word {
    std::string text;
    double left, top;  // points from the paper's top-left corner
};

std::vector<Word> PageWords(const std::string& path) {
    std::vector<Word> words;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc || doc->pages() < 1)
        return words;
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    for (const poppler::text_box& box : page->text_list()) {
        const poppler::byte_array utf8 = box.text().to_utf8();
        words.push_back({std::string(utf8.begin(), utf8.end()), box.bbox().x(), box.bbox().y()});
    }
    return words;
}

const Word* FindWord(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Line widths the page must show: each line rounded to whole lenses,
// starting from the previous line's width.
std::vector<float> ExpectedWidths(float lpi, const LensTestParameters& p, bool flip) {
    std::vector<float> widths;
    float w = p.lineWidth;
    for (int i = 1; i <= p.lines; ++i) {
        CStdImage pattern;
        EXPECT_TRUE(pelorin::MakeLensPattern(w, pelorin::LensTestPitch(lpi, p, i), flip, p.images,
                                             pattern));
        widths.push_back(w);
    }
    return widths;
}

PdfPage PrintPage(const std::string& name, const LensTestParameters& p, float lpi, bool flip,
                  std::vector<Word>* words = nullptr, PdfVia via = PdfVia::Printer) {
    const std::string path = TestOutputPath(name);
    TestPdfTarget target(path, via);
    pelorin::ScriptedDesktop desktop;
    CStdImage buffer(8, 8, 8);
    EXPECT_TRUE(pelorin::PrintLensTestPageTo(target, p, lpi, flip, buffer));
    EXPECT_TRUE(buffer.IsEmpty());  // the pattern buffer is emptied after each line
    EXPECT_TRUE(desktop.messages.empty());
    PdfPage page;
    std::string error;
    EXPECT_TRUE(ReadPdfFirstPage(path, page, error)) << error;
    if (words)
        *words = PageWords(path);
    return page;
}

// Both pages through the window's printer and the command line's PDF writer.
class LensTestPageVia : public testing::TestWithParam<PdfVia> {};

TEST_P(LensTestPageVia, ThreeDLinesMeasureWholeLensesAtTheirPitch) {
    const LensTestParameters p;  // 10 lines, delta 0.05, 6 images, 10 cm
    std::vector<Word> words;
    const PdfPage page = PrintPage(std::string("testpage_3d_") + PdfViaName(GetParam()) + ".pdf", p,
                                   62.4f, false, &words, GetParam());
    ASSERT_EQ(page.images.size(), 10u);
    const std::vector<float> widths = ExpectedWidths(62.4f, p, false);
    EXPECT_NEAR(widths[0], 9.972, 0.0005);

    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const PdfImageDraw& img = page.images[size_t(i - 1)];
        const double pitch = pelorin::LensTestPitch(62.4f, p, i);
        const double width = img.Right() - img.Left();
        EXPECT_NEAR(width, widths[size_t(i - 1)] * kPointsPerCm, kHundredthMm);
        // Every lens of the tested pitch holds `images` columns.
        const int lenses = img.width / p.images;
        EXPECT_EQ(lenses * p.images, img.width);
        EXPECT_NEAR(width / lenses, 2.54 / pitch * kPointsPerCm, 1e-4);
        const size_t components = img.colourSpace == "DeviceGray" ? 1 : 3;
        ASSERT_EQ(img.samples.size(), components * size_t(img.width) * size_t(img.height));
        for (int x = 0; x < img.width; ++x)
            ASSERT_EQ(img.samples[size_t(x) * components], (x & 1) ? 255 : 0);
        // 1 inch from the left, 1 inch + i cm from the top, a quarter inch high.
        EXPECT_NEAR(img.Left(), kAreaLeft + kPointsPerInch, 0.1);
        EXPECT_NEAR(img.Top(page.height), kAreaTop + kPointsPerInch + i * kPointsPerCm, 0.1);
        EXPECT_NEAR(img.Bottom(page.height) - img.Top(page.height), kPointsPerInch / 4, 0.01);

        // The label half an inch from the left, 0.2 cm below the line's top.
        const Word* label = FindWord(words, pelorin::LensTestLabel(float(pitch)));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->left, kAreaLeft + kPointsPerInch / 2, 1.0);
        EXPECT_NEAR(label->top, img.Top(page.height) + 0.2 * kPointsPerCm, 2.0);
    }
    const Word* header = FindWord(words, "d'\u00e9chantillonnage");
    ASSERT_NE(header, nullptr);
    EXPECT_NE(FindWord(words, "R\u00e9solution:"), nullptr);
    EXPECT_NE(FindWord(words, "1200"), nullptr);
    EXPECT_NEAR(header->top, kAreaTop + kPointsPerInch / 2, 2.0);
}

TEST_P(LensTestPageVia, FlipLinesRunDownThePageSideBySide) {
    LensTestParameters p;
    p.lines = 5;
    p.lineWidth = 12.0f;
    std::vector<Word> words;
    const PdfPage page = PrintPage(std::string("testpage_flip_") + PdfViaName(GetParam()) + ".pdf",
                                   p, 40.0f, true, &words, GetParam());
    ASSERT_EQ(page.images.size(), 5u);
    const std::vector<float> widths = ExpectedWidths(40.0f, p, true);
    double previousLeft = 0;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const PdfImageDraw& img = page.images[size_t(i - 1)];
        const double pitch = pelorin::LensTestPitch(40.0f, p, i);
        const double height = img.Bottom(page.height) - img.Top(page.height);
        EXPECT_EQ(img.width, 4);
        EXPECT_NEAR(height, widths[size_t(i - 1)] * kPointsPerCm, kHundredthMm);
        // Two rows per lens of the tested pitch, down the page.
        EXPECT_NEAR(height / (img.height / 2), 2.54 / pitch * kPointsPerCm, 1e-4);
        const size_t components = img.colourSpace == "DeviceGray" ? 1 : 3;
        ASSERT_EQ(img.samples.size(), components * size_t(img.width) * size_t(img.height));
        for (int y = 0; y < img.height; ++y)
            ASSERT_EQ(img.samples[size_t(y) * 4 * components], (y & 1) ? 255 : 0);
        EXPECT_TRUE(img.FirstRowOnTop());
        // Columns 1 cm apart from 1 inch, each a quarter inch wide.
        EXPECT_NEAR(img.Left(), kAreaLeft + kPointsPerInch + (i - 1) * kPointsPerCm, 0.1);
        EXPECT_NEAR(img.Right() - img.Left(), kPointsPerInch / 4, 0.01);
        if (i > 1) {
            EXPECT_GT(img.Left(), previousLeft);
        }
        previousLeft = img.Left();
        // Its label stands above it.
        const Word* label = FindWord(words, pelorin::LensTestLabel(float(pitch)));
        ASSERT_NE(label, nullptr);
        EXPECT_LT(label->top, img.Top(page.height));
    }
}

INSTANTIATE_TEST_SUITE_P(Print, LensTestPageVia, testing::Values(PdfVia::Printer, PdfVia::Writer),
                         [](const testing::TestParamInfo<PdfVia>& i) {
                             return std::string(PdfViaName(i.param));
                         });

TEST(LensTestPage, CancelledPrinterDialogPrintsNothing) {
    EnsureQtApp();
    pelorin::ScriptedDesktop desktop;
    CStdImage buffer(8, 8, 8);
    EXPECT_FALSE(pelorin::PrintLensTestPage(nullptr, LensTestParameters{}, 62.4f, false, buffer));
    EXPECT_EQ(desktop.requests.size(), 1u);
    EXPECT_FALSE(buffer.IsEmpty());  // nothing was built
}

}  // namespace
