// pelorin-cli print and testpage: the PDF holds the computed picture at its
// size; bad options and unwritable targets leave existing files alone.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ImageFile.h"
#include "PdfContent.h"
#include "PrintTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs a command with its stdout captured.
int RunCommand(int (*command)(const std::vector<std::string>&),
               const std::vector<std::string>& args, std::string* out = nullptr) {
    // gtest's internal capture collects what the command prints, which is its JSON report. The
    // capture is always ended, even when the caller passes no out.
    testing::internal::CaptureStdout();
    const int rc = command(args);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out)
        *out = text;
    return rc;
}

// A three-view project saved in mode "Calcul" with a zone, views 300 x 200.
std::string MakeProject(const fs::path& dir) {
    // Each view is a 300 × 200, 24-bit BMP. Red ramps with x, green ramps with y, and blue is 0,
    // 100 or 200 by view index, so the views differ. Example: x = 299 gives red 299 * 255 / 299 =
    // 255.
    fs::create_directories(dir);
    const fs::path pip = dir / "job.pip";
    std::ofstream f(pip);
    f << "Title: job\nsub 20 30 400 330\nmode 3\ndim 10.000000 7.000000\nlens 60.000000\nflip 1\n";
    for (int i = 0; i < 3; ++i) {
        CStdImage view(300, 200, 24);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                view.SetPixelFast(x, y,
                                  uint32_t((x * 255 / 299) << 16 | (y * 255 / 199) << 8 | i * 100));
        const fs::path path = dir / ("view" + std::to_string(i) + ".bmp");
        EXPECT_TRUE(view.Save(path.string()));
        // Each view adds its file path and five-value posx, posy, angle and zoom lines after the
        // header text written above.
        f << "name " << path.string() << "\nposx 0 0 0 0 0\nposy 0 0 0 0 0\n"
          << "angle 0 0 0 0 0\nzoom 1 1 1 1 1\nfixed_x 235\nfixed_y 190\n";
    }
    return pip.string();
}

TEST(PrintCommand, PdfHoldsTheInterleavedPictureAtItsPrintSize) {
    EnsureQtApp();
    const fs::path dir = TestOutputPath("cli-print");
    const std::string pip = MakeProject(dir);
    const std::string bmp = (dir / "result.bmp").string();
    const std::string pdf = (dir / "result.pdf").string();
    // Interleave and print take the same options, so the PDF must hold exactly the picture saved
    // as BMP.
    const std::vector<std::string> options = {"--3d", "--margin", "4.5", "--width", "9.5"};

    std::vector<std::string> args = {pip, "-o", bmp};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(RunCommand(pelorin::cli::RunInterleave, args), 0);
    args = {pip, "--pdf", pdf, "--paper", "A4"};
    args.insert(args.end(), options.begin(), options.end());
    std::string out;
    ASSERT_EQ(RunCommand(pelorin::cli::RunPrint, args, &out), 0);
    // parse throws unless the captured stdout is pure JSON.
    const nlohmann::json j = nlohmann::json::parse(out);

    CStdImage result;
    ASSERT_TRUE(LoadImageFile(bmp, result));
    PdfPage page;
    std::string error;
    ASSERT_TRUE(ReadPdfFirstPage(pdf, page, error)) << error;
    ASSERT_EQ(page.images.size(), 1u);
    const PdfImageDraw& img = page.images[0];
    ASSERT_EQ(img.width, int(result.GetWidth()));
    ASSERT_EQ(img.height, int(result.GetHeight()));
    // Built as R, G, B bytes per pixel, rows top first, which is the layout of
    // PdfImageDraw::samples for a 24-bit picture.
    std::vector<unsigned char> expected;
    for (uint32_t y = 0; y < result.GetHeight(); ++y)
        for (uint32_t x = 0; x < result.GetWidth(); ++x) {
            const uint32_t v = result.GetPixelFast(int(x), int(y));
            expected.insert(expected.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    EXPECT_TRUE(img.samples == expected);

    // (W + m/10) x H cm with the values the computation wrote back.
    const double w = j["printWidthCm"].get<double>() + j["marginMm"].get<double>() / 10;
    EXPECT_NEAR(img.Right() - img.Left(), w * kPointsPerCm, kHundredthMm);
    EXPECT_NEAR(img.Bottom(page.height) - img.Top(page.height),
                j["printHeightCm"].get<double>() * kPointsPerCm, kHundredthMm);
    // leftMm and topMm are measured from the paper's top-left corner, like Left() and Top().
    EXPECT_NEAR(img.Left(), j["leftMm"].get<double>() * kPointsPerMm, kHundredthMm);
    EXPECT_NEAR(img.Top(page.height), j["topMm"].get<double>() * kPointsPerMm, kHundredthMm);
}

// --centre and --crop-marks, at the picture's resolution and at the
// device's: only what is asked changes the page; the title is the project's
// file name.
TEST(PrintCommand, CentreAndCropMarksOnlyWhenAskedTitleIsTheProjectsName) {
    EnsureQtApp();
    const fs::path dir = TestOutputPath("cli-print-marks");
    const std::string pip = MakeProject(dir);
    struct Case {
        std::vector<std::string> flags;
        bool centred, marked;
    };
    // The plain case comes first in each resolution pass, so plainGap is set there before the
    // other cases compare with it.
    double plainGap = 0.0;
    for (const std::vector<std::string>& resolution :
         {std::vector<std::string>{}, std::vector<std::string>{"--dpi", "300"}}) {
        for (const Case& c : {Case{{}, false, false}, Case{{"--centre"}, true, false},
                              Case{{"--crop-marks"}, false, true},
                              Case{{"--centre", "--crop-marks"}, true, true}}) {
            std::string name = "marks";
            for (const std::string& f : c.flags)
                name += f;
            // Each flag set and resolution writes its own file, so no case reads another's output.
            name += resolution.empty() ? ".pdf" : "-dpi.pdf";
            SCOPED_TRACE(name);
            const std::string pdf = (dir / name).string();
            std::vector<std::string> args = {pip, "--pdf", pdf, "--paper", "A4"};
            args.insert(args.end(), c.flags.begin(), c.flags.end());
            args.insert(args.end(), resolution.begin(), resolution.end());
            std::string out;
            ASSERT_EQ(RunCommand(pelorin::cli::RunPrint, args, &out), 0);
            const nlohmann::json j = nlohmann::json::parse(out);
            EXPECT_EQ(PdfTitle(pdf), "job.pip");

            PdfPage page;
            std::string error;
            ASSERT_TRUE(ReadPdfFirstPage(pdf, page, error)) << error;
            ASSERT_EQ(page.images.size(), 1u);
            const PdfImageDraw& img = page.images[0];
            EXPECT_NEAR(img.Left(), j["leftMm"].get<double>() * kPointsPerMm, kHundredthMm);
            EXPECT_NEAR(img.Top(page.height), j["topMm"].get<double>() * kPointsPerMm,
                        kHundredthMm);
            // Centred, or from the printable area's corner (the first, plain
            // case) with room for the marks when they are asked.
            const double leftGap = img.Left(), rightGap = page.width - img.Right();
            if (c.flags.empty())
                plainGap = leftGap;
            if (c.centred)
                EXPECT_NEAR(leftGap, rightGap, kHundredthMm);
            else
                EXPECT_NEAR(leftGap, plainGap + (c.marked ? 8.0 * kPointsPerMm : 0.0),
                            kHundredthMm);

            // Drawn at 288 dpi by pdftoppm; a width of 0 means the page could not be drawn.
            const GreyPage grey = RenderGrey(pdf, 288);
            ASSERT_GT(grey.width, 0) << "pdftoppm (poppler-utils) could not draw the page";
            // Probes 5.5 mm left of the picture's top edge, inside the 8 mm gap that marks add.
            const int mark =
                grey.DarkestNear(img.Left() - 5.5 * kPointsPerMm, img.Top(page.height), 288);
            EXPECT_EQ(mark == 0, c.marked) << mark;  // outside the page when unmarked
        }
    }
}

// Every command that computes from a project reads each view file once: the
// replay takes the views' sizes from their headers, the computation decodes.
TEST(PrintCommand, EachViewFileIsDecodedOnce) {
    EnsureQtApp();
    const fs::path dir = TestOutputPath("cli-decode-once");
    const std::string pip = MakeProject(dir);
    // Four runs: interleave to BMP, interleave at a set dpi to TIFF, print to PDF, and export of
    // the views.
    const struct {
        int (*command)(const std::vector<std::string>&);
        std::vector<std::string> args;
    } runs[] = {
        {pelorin::cli::RunInterleave, {pip, "-o", (dir / "r.bmp").string()}},
        {pelorin::cli::RunInterleave, {pip, "--dpi", "150", "-o", (dir / "r.tif").string()}},
        {pelorin::cli::RunPrint, {pip, "--pdf", (dir / "r.pdf").string()}},
        {pelorin::cli::RunExportViews, {pip, "-o", (dir / "view.bmp").string()}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.args[1]);
        // ImageDecodeCount is a running total, so only its increase during this run is compared
        // with the project's three views.
        const uint64_t before = ImageDecodeCount();
        ASSERT_EQ(RunCommand(run.command, run.args), 0);
        EXPECT_EQ(ImageDecodeCount() - before, 3u);
    }
}

// interleave --dpi writes a TIFF or PNG at that resolution; print --dpi puts
// the same pixels on the page one per device pixel, at the print's size.
TEST(PrintCommand, PictureAtTheDeviceResolutionInFilesAndOnThePage) {
    EnsureQtApp();
    const fs::path dir = TestOutputPath("cli-print-dpi");
    const std::string pip = MakeProject(dir);
    const std::string tif = (dir / "result.tif").string();
    const std::string png = (dir / "result.png").string();
    const std::string pdf = (dir / "result.pdf").string();
    // Flip, a 3 mm margin and 40.5 lpi are passed to every run through with().
    const std::vector<std::string> options = {"--flip", "--margin", "3", "--lpi", "40.5"};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), options.begin(), options.end());
        return args;
    };

    std::string out;
    ASSERT_EQ(RunCommand(pelorin::cli::RunInterleave, with({pip, "--dpi", "300", "-o", tif}), &out),
              0);
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["dpi"], 300.0);
    // pixelsPerLens is dpi divided by lpi: 300 / 40.5 ≈ 7.407, so lenses do not fall on whole
    // pixels.
    EXPECT_NEAR(j["pixelsPerLens"].get<double>(), 300 / 40.5, 1e-9);
    EXPECT_EQ(j["file"], tif);
    EXPECT_EQ(j["flip"], true);
    // Flip: W x (H + m/10) cm within a device pixel.
    const double cmPerPixel = 2.54 / 300;
    EXPECT_NEAR(j["width"].get<int>() * cmPerPixel, j["printWidthCm"].get<double>(),
                cmPerPixel / 2);
    // With flip, the margin is added to the height rather than the width.
    EXPECT_NEAR(j["height"].get<int>() * cmPerPixel,
                j["printHeightCm"].get<double>() + j["marginMm"].get<double>() / 10,
                cmPerPixel / 2);
    CStdImage picture;
    ASSERT_TRUE(LoadImageFile(tif, picture));
    ASSERT_EQ(int(picture.GetWidth()), j["width"].get<int>());
    ASSERT_EQ(int(picture.GetHeight()), j["height"].get<int>());
    // The margin rows come first: the first marked lens starts with red.
    EXPECT_EQ(picture.GetPixelFast(5, 0), 0xC80000u);

    ASSERT_EQ(RunCommand(pelorin::cli::RunInterleave, with({pip, "--dpi", "300", "-o", png}), &out),
              0);
    CStdImage fromPng;
    ASSERT_TRUE(LoadImageFile(png, fromPng));
    // The PNG and the TIFF must load to the same pixels.
    EXPECT_TRUE(fromPng.SameContent(picture));

    ASSERT_EQ(RunCommand(pelorin::cli::RunPrint, with({pip, "--dpi", "300", "--pdf", pdf}), &out),
              0);
    const nlohmann::json p = nlohmann::json::parse(out);
    EXPECT_EQ(p["width"], j["width"]);
    EXPECT_EQ(p["height"], j["height"]);
    PdfPage page;
    std::string error;
    ASSERT_TRUE(ReadPdfFirstPage(pdf, page, error)) << error;
    ASSERT_FALSE(page.images.empty());
    // The bands one below the other, one picture pixel per 1/300 inch.
    std::vector<unsigned char> samples;
    // The page may hold the picture as several bands. Each band must begin where the previous one
    // ended, at 72 / 300 points per pixel, so a 100-row band is 24 points tall.
    double top = page.images[0].Top(page.height);
    for (const PdfImageDraw& img : page.images) {
        ASSERT_EQ(img.width, int(picture.GetWidth()));
        EXPECT_NEAR(img.Right() - img.Left(), img.width * 72.0 / 300, kHundredthMm);
        EXPECT_NEAR(img.Bottom(page.height) - img.Top(page.height), img.height * 72.0 / 300,
                    kHundredthMm);
        EXPECT_NEAR(img.Top(page.height), top, kHundredthMm);
        top += img.height * 72.0 / 300;
        samples.insert(samples.end(), img.samples.begin(), img.samples.end());
    }
    std::vector<unsigned char> expected;
    for (uint32_t y = 0; y < picture.GetHeight(); ++y)
        for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
            const uint32_t v = picture.GetPixelFast(int(x), int(y));
            expected.insert(expected.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    for (const PdfImageDraw& img : page.images)
        EXPECT_EQ(img.filter, "FlateDecode");  // never JPEG
    EXPECT_TRUE(samples == expected);

    // Refused: another file type, a resolution out of range (existing file kept).
    const auto before = fs::last_write_time(tif);
    EXPECT_EQ(RunCommand(pelorin::cli::RunInterleave,
                         with({pip, "--dpi", "300", "-o", (dir / "x.bmp").string()})),
              2);
    EXPECT_EQ(RunCommand(pelorin::cli::RunInterleave, with({pip, "--dpi", "5", "-o", tif})), 1);
    EXPECT_EQ(RunCommand(pelorin::cli::RunInterleave, with({pip, "--dpi", "x", "-o", tif})), 2);
    EXPECT_EQ(fs::last_write_time(tif), before);
}

TEST(TestPageCommand, OptionsPaperAndFailures) {
    EnsureQtApp();
    const fs::path dir = TestOutputPath("cli-testpage");
    fs::create_directories(dir);
    const std::string pdf = (dir / "page.pdf").string();

    std::string out;
    ASSERT_EQ(RunCommand(pelorin::cli::RunTestPage,
                         {"--pdf", pdf, "--paper", "100x150mm", "--lines", "3"}, &out),
              0);
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["lines"].size(), 3u);
    // The first line's label comes from the default parameters, because only --lines is given.
    EXPECT_EQ(j["lines"][0]["label"], "62.35");
    PdfPage page;
    std::string error;
    ASSERT_TRUE(ReadPdfFirstPage(pdf, page, error)) << error;
    // The custom paper size must come back within half a point.
    EXPECT_NEAR(page.width, 100 * kPointsPerMm, 0.5);
    EXPECT_NEAR(page.height, 150 * kPointsPerMm, 0.5);
    EXPECT_EQ(page.images.size(), 3u);

    // Values outside the dialog's ranges and unknown papers are refused.
    const std::vector<std::vector<std::string>> refused = {
        {"--pdf", pdf, "--lines", "26"},
        {"--pdf", pdf, "--images", "1"},
        {"--pdf", pdf, "--delta", "1.5"},
        {"--pdf", pdf, "--line-width", "2"},
        {"--pdf", pdf, "--paper", "B5"},
        {"--pdf", pdf, "--paper", "0x10mm"},
        {"--lines", "3"},
    };
    const auto before = fs::last_write_time(pdf);
    for (const auto& args : refused)
        EXPECT_EQ(RunCommand(pelorin::cli::RunTestPage, args), 2) << args.back();

    // A printer that cannot start leaves the existing file as it was.
    fs::create_directories(pdf + ".part");  // the temporary output cannot be created
    // Exit code 1 marks a run that failed after its options were accepted. The earlier PDF keeps
    // its timestamp.
    EXPECT_EQ(RunCommand(pelorin::cli::RunTestPage, {"--pdf", pdf}), 1);
    EXPECT_EQ(fs::last_write_time(pdf), before);
    // Removes the blocking directory so later runs can write the temporary output.
    fs::remove(pdf + ".part");
}

}  // namespace
