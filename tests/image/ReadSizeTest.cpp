// Reading a picture's size from its header: the same size the decoder gives,
// for every layout, without decoding the picture.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "ImageFile.h"
#include "LoadTestSupport.h"

namespace {

using namespace pelorin::test;

struct SizeCase {
    std::string name;
    Bytes file;
};

std::vector<Bytes> TiffRows(const Rgb8& pic) {
    std::vector<Bytes> rows(pic.height);
    const size_t stride = size_t{pic.width} * 3;
    for (uint32_t y = 0; y < pic.height; ++y)
        rows[y].assign(pic.rgb.begin() + y * stride, pic.rgb.begin() + (y + 1) * stride);
    return rows;
}

std::vector<SizeCase> Cases() {
    const Rgb8 pic = TestPicture(41, 29);
    const std::vector<uint16_t> samples(pic.rgb.begin(), pic.rgb.end());
    // Larger than the part of a file read first: libtiff writes the
    // directory after the pixels, so the size is found only at the end.
    const Rgb8 large = TestPicture(400, 300);
    TiffLayout rgb;
    TiffLayout bottomUpTiled = rgb;
    bottomUpTiled.orientation = ORIENTATION_BOTLEFT;
    bottomUpTiled.tiled = true;
    PngLayout interlaced;
    interlaced.interlaced = true;
    PngLayout palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 2;
    palette.palette = {0, 0xFF, 0xFF00, 0xFF0000};
    std::vector<uint16_t> indices(41 * 29);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 4);
    const std::vector<uint8_t> frame(10 * 7, 1);
    Bytes pnm = {'P', '6', '\n', '5', ' ', '3', '\n', '2', '5', '5', '\n'};
    pnm.resize(pnm.size() + 5 * 3 * 3, 0x80);
    return {
        {"bmp 24", CImage(41, 29, 24, 0x102030).EncodeBmp()},
        {"bmp 8", CImage(13, 5, 8, 3).EncodeBmp()},
        {"bmp 1", CImage(9, 4, 1, 1).EncodeBmp()},
        {"jpeg", EncodeJpeg(pic, 90, false)},
        {"progressive jpeg", EncodeJpeg(pic, 90, true)},
        {"grey jpeg", EncodeJpegGrey(pic)},
        {"png interlaced", EncodePng(41, 29, interlaced, samples)},
        {"png palette", EncodePng(41, 29, palette, indices)},
        {"tiff", EncodeTiff(41, 29, rgb, TiffRows(pic))},
        {"tiff tiled bottom-up", EncodeTiff(41, 29, bottomUpTiled, TiffRows(pic))},
        {"tiff, directory at the end of a large file", EncodeTiff(400, 300, rgb, TiffRows(large))},
        // A frame overhanging a smaller screen: the canvas grows.
        {"gif", EncodeGif(8, 5, {0, 0xFFFFFF}, 0, {GifFrame{3, 2, 10, 7, false, {}, frame}})},
        {"pnm", pnm},
    };
}

TEST(ReadImageSize, GivesTheDecodedSizeFromTheHeader) {
    for (const SizeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CImage decoded;
        ASSERT_TRUE(LoadImageMemory(c.file.data(), c.file.size(), decoded));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(ReadImageMemorySize(c.file.data(), c.file.size(), w, h));
        EXPECT_EQ(w, decoded.GetWidth());
        EXPECT_EQ(h, decoded.GetHeight());

        const std::string path = WriteScratch("size-test.img", c.file);
        const uint64_t before = ImageDecodeCount();
        w = h = 0;
        ASSERT_TRUE(ReadImageFileSize(path, w, h));
        EXPECT_EQ(w, decoded.GetWidth());
        EXPECT_EQ(h, decoded.GetHeight());
        EXPECT_EQ(ImageDecodeCount(), before);  // nothing decoded
    }
}

TEST(ReadImageSize, RefusesWhatIsNoPictureAndTrustsOnlyTheHeader) {
    uint32_t w = 7, h = 7;
    EXPECT_FALSE(ReadImageFileSize("a.b", w, h));
    EXPECT_FALSE(ReadImageFileSize(WriteScratch("missing-dir/none.png", {}), w, h));
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    EXPECT_FALSE(ReadImageFileSize(WriteScratch("text.png", text), w, h));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 7u);

    // A JPEG whose scans are cut off still has its whole header: the size is
    // read, and the decoding, which needs the pixels, refuses the file.
    Bytes jpeg = EncodeJpeg(TestPicture(64, 48), 90, false);
    jpeg.resize(jpeg.size() * 7 / 10);
    const std::string cut = WriteScratch("cut.jpg", jpeg);
    ASSERT_TRUE(ReadImageFileSize(cut, w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 48u);
    CImage img;
    EXPECT_FALSE(LoadImageFile(cut, img));
}

}  // namespace
