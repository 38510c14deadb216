// Print files: the pixels come back as written, the resolution tags as libtiff's
// and libpng's own tools read them, and no failure harms an existing file.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include <lcms2.h>
#include <tiffio.h>

#include "CommandOutput.h"
#include "ImageFile.h"
#include "ParallelRows.h"
#include "PrintFileWriter.h"
#include "SrgbProfile.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

class PrintFileWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / "print-file-writer";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    size_t FilesInDir() const {
        return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

// The ICC profile a TIFF file carries (empty without one).
std::vector<uint8_t> ReadTiffIccProfile(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return {};
    uint32_t size = 0;
    void* data = nullptr;
    std::vector<uint8_t> profile;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) && data)
        profile.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    TIFFClose(tif);
    return profile;
}

// A profile Little CMS reads as an RGB display profile named sRGB, that turns
// sRGB's red into its own red (the same colour space).
void ExpectSrgbProfile(const std::vector<uint8_t>& bytes) {
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, SrgbIccProfile());
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_TRUE(profile);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    // Dated once for all, not when the file was written: the same picture
    // gives the same file.
    tm made = {};
    ASSERT_TRUE(cmsGetHeaderCreationDateTime(profile, &made));
    EXPECT_EQ(std::vector<int>({made.tm_year + 1900, made.tm_mon + 1, made.tm_mday, made.tm_hour,
                                made.tm_min, made.tm_sec}),
              std::vector<int>({2026, 1, 1, 0, 0, 0}));
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    EXPECT_NE(std::string(description).find("sRGB"), std::string::npos) << description;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_8, profile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(transform);
    for (const std::array<uint8_t, 3> colour :
         {std::array<uint8_t, 3>{255, 0, 0}, {30, 140, 220}, {128, 128, 128}}) {
        std::array<uint8_t, 3> out{};
        cmsDoTransform(transform, colour.data(), out.data(), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], colour[k], 1);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(profile);
}

std::vector<uint8_t> Pixels(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    std::mt19937 rng(5);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i % 3 == 0 ? (i / 3) % w : rng());  // red a ramp, the rest noise
    // Flat areas as a print has them: black columns on the left, rows of one colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < std::min(w, 40); ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * w + x) * 3 + c] = 0;
    for (int y = h / 3; y < std::min(h, h / 3 + 30); ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(c == 0 ? 200 : 3);
    return rgb;
}

// The rows of rgb (w pixels wide), in bands of band rows (0: as the sink
// takes them); made counts how often each row was made.
RowSource RowsOf(const std::vector<uint8_t>& rgb, int w, int band,
                 std::vector<std::atomic<int>>* made = nullptr) {
    return {[&rgb, w, made](int y0, int count, uint8_t* out) {
                if (made)
                    for (int y = y0; y < y0 + count; ++y)
                        ++(*made)[size_t(y)];
                std::memcpy(out, &rgb[size_t(y0) * w * 3], size_t(count) * w * 3);
            },
            band};
}

void ExpectPixels(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
    CImage back;
    ASSERT_TRUE(LoadImageFile(path, back)) << path;
    ASSERT_EQ(int(back.GetWidth()), w);
    ASSERT_EQ(int(back.GetHeight()), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            ASSERT_EQ(back.GetPixelFast(x, y), uint32_t(p[0] << 16 | p[1] << 8 | p[2]))
                << path << " x " << x << " y " << y;
        }
}

TEST_F(PrintFileWriterTest, TiffKeepsPixelsAndResolution) {
    // Many strips compressed side by side, and a short last strip.
    const ParallelLimits saved = GetParallelLimits();
    SetParallelLimits({0, 1024});
    const int w = 523, h = 1201;  // a strip holds 167 rows of 523 pixels
    const std::vector<uint8_t> rgb = Pixels(w, h);
    const std::string path = Path("print.tif");
    // The rows made by the writer strip by strip, each once, whatever
    // bands they are said to come in: the strips are the file's own, so the
    // file is the same byte for byte.
    std::string first;
    for (int band : {0, 1, 64, 167, 200, h}) {
        SCOPED_TRACE(band);
        const auto writer = OpenPrintFileWriter(path);
        ASSERT_TRUE(writer);
        std::vector<std::atomic<int>> made(h);
        ASSERT_TRUE(WritePicture(*writer, w, h, 720, RowsOf(rgb, w, band, &made)));
        for (const auto& m : made)
            ASSERT_EQ(m, 1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (first.empty()) {
            ExpectPixels(path, rgb, w, h);
            first = bytes;
        }
        EXPECT_TRUE(bytes == first);
    }
    SetParallelLimits(saved);
    EXPECT_EQ(FilesInDir(), 1u);  // no temporary left

    if (!test::HaveProgram("tiffinfo"))
        GTEST_SKIP() << "tiffinfo (libtiff-tools) not installed";
    const std::string info = test::CommandOutput("tiffinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 523 Image Length: 1201"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 720, 720 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: AdobeDeflate"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: RGB color"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    // The sRGB profile for the print shop's colour management.
    EXPECT_NE(info.find("ICC Profile: <present>"), std::string::npos) << info;
    ExpectSrgbProfile(ReadTiffIccProfile(path));
}

TEST_F(PrintFileWriterTest, PngKeepsPixelsAndResolution) {
    const int w = 97, h = 61;
    const std::vector<uint8_t> rgb = Pixels(w, h);
    const std::string path = Path("print.PNG");
    const auto writer = OpenPrintFileWriter(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(WritePicture(*writer, w, h, 1440, RowsOf(rgb, w, 10)));
    ExpectPixels(path, rgb, w, h);
    EXPECT_EQ(FilesInDir(), 1u);
    {
        // Many parts compressed side by side (21 rows each, two batches), as
        // the writer takes them or ending at each band's end: each part's
        // filter reads the row above it, made again for it.
        const ParallelLimits saved = GetParallelLimits();
        SetParallelLimits({0, 1024});
        const int wide = 4000, high = 401;
        const std::vector<uint8_t> big = Pixels(wide, high);
        const std::string bigPath = Path("wide.png");
        // Bands of whole parts (42 rows, or more than the picture) end no
        // part early: the file is the one taken in no band.
        std::string unbanded;
        for (int band : {0, 1, 50, 42, high + 1}) {
            SCOPED_TRACE(band);
            const auto writer = OpenPrintFileWriter(bigPath);
            ASSERT_TRUE(WritePicture(*writer, wide, high, 720, RowsOf(big, wide, band)));
            ExpectPixels(bigPath, big, wide, high);
            std::ifstream in(bigPath, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            if (band == 0)
                unbanded = bytes;
            EXPECT_EQ(bytes == unbanded, band == 0 || band == 42 || band > high);
        }
        SetParallelLimits(saved);
        std::filesystem::remove(bigPath);
    }

    if (!test::HaveProgram("pngcheck"))
        GTEST_SKIP() << "pngcheck not installed";
    const std::string info = test::CommandOutput("pngcheck -v '" + path + "' 2>&1");
    // 1440 per inch = 56693 per metre.
    EXPECT_NE(info.find("56693x56693 pixels/meter (1440 dpi)"), std::string::npos) << info;
    EXPECT_NE(info.find("97 x 61 image, 24-bit RGB"), std::string::npos) << info;
    EXPECT_NE(info.find("No errors detected"), std::string::npos) << info;
    EXPECT_NE(info.find("chunk iCCP"), std::string::npos) << info;
    EXPECT_NE(info.find("profile name = sRGB"), std::string::npos) << info;
}

TEST_F(PrintFileWriterTest, FailuresLeaveTheEarlierFileAlone) {
    EXPECT_EQ(PrintFileFormatOf("a.TIFF"), PrintFileFormat::kTiff);
    EXPECT_EQ(PrintFileFormatOf("a.tif"), PrintFileFormat::kTiff);
    EXPECT_EQ(PrintFileFormatOf("a.png"), PrintFileFormat::kPng);
    EXPECT_EQ(PrintFileFormatOf("a.bmp"), PrintFileFormat::kNone);
    EXPECT_EQ(PrintFileFormatOf(".png"), PrintFileFormat::kNone);
    EXPECT_EQ(OpenPrintFileWriter("a.jpg"), nullptr);

    const std::vector<uint8_t> rgb = Pixels(20, 10);
    for (const char* name : {"old.tif", "old.png"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        { std::ofstream(path) << "earlier"; }
        {
            // Abandoned with all its rows, before Finish.
            const auto writer = OpenPrintFileWriter(path);
            ASSERT_TRUE(writer->Begin(20, 10, 300));
            ASSERT_TRUE(writer->TakeRows(RowsOf(rgb, 20, 0)));
        }
        {
            // Finished without rows, rows given twice, rows with no maker.
            const auto writer = OpenPrintFileWriter(path);
            EXPECT_FALSE(writer->TakeRows(RowsOf(rgb, 20, 0)));  // before Begin
            ASSERT_TRUE(writer->Begin(20, 10, 300));
            EXPECT_FALSE(writer->Finish());
            const auto twice = OpenPrintFileWriter(path);
            ASSERT_TRUE(twice->Begin(20, 10, 300));
            ASSERT_TRUE(twice->TakeRows(RowsOf(rgb, 20, 0)));
            EXPECT_FALSE(twice->TakeRows(RowsOf(rgb, 20, 0)));
            const auto none = OpenPrintFileWriter(path);
            ASSERT_TRUE(none->Begin(20, 10, 300));
            EXPECT_FALSE(none->TakeRows(RowSource{}));
            EXPECT_FALSE(none->Finish());
        }
        // Sizes no file can hold.
        EXPECT_FALSE(OpenPrintFileWriter(path)->Begin(0, 10, 300));
        EXPECT_FALSE(OpenPrintFileWriter(path)->Begin(10, 10, 0));
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "earlier");
        // A folder that does not exist.
        const auto lost = OpenPrintFileWriter(Path("none/") + name);
        EXPECT_FALSE(lost->Begin(20, 10, 300));
        EXPECT_FALSE(lost->Finish());
    }
    EXPECT_EQ(FilesInDir(), 2u);
}

}  // namespace
}  // namespace pelorin
