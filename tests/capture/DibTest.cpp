/*
 * Checks the bitmap helpers that frames are saved with: building a header and its forty-byte
 * serialization, frame and file sizes with rows padded to four bytes, copying a top-down frame
 * into bottom-up rows, and taking the extension from a path. Le32 reads the little-endian fields
 * back out of the serialized bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Dib.h"
#include "VideoFrame.h"
#include "WebcamPanel.h"

using namespace pelorin;

namespace {
// The top byte is widened to uint32_t before shifting so a byte of 0x80 or more is not shifted
// into the sign bit of an int.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

TEST(Dib, FrameAndFileSizesFollowThePaddedRows) {
    struct Case {
        int width, height;
        uint32_t coloursUsed;
        uint64_t frame;   // header + colour table + picture
        uint32_t file;    // 14 + frame
        uint32_t offset;  // where the picture starts in the file
    };
    // In the last case each row is 4 x 3 = 12 bytes, 24 for two rows, and two colour-table entries
    // add 8, so the pixels start at 14 + 40 + 8 = 62.
    const Case cases[] = {
        {320, 240, 0, 40 + 230400, 230454, 54},
        {5, 3, 0, 40 + 16 * 3, 14 + 40 + 48, 54},  // 15 bytes of pixels padded to 16
        {1, 1, 0, 40 + 4, 58, 54},
        {4, 2, 2, 40 + 8 + 24, 14 + 72, 62},  // colour table space moves the pixels
    };
    for (const Case& c : cases) {
        BitmapInfoHeader h = MakeBgr24Header(c.width, c.height);
        h.coloursUsed = c.coloursUsed;
        // Zero makes FrameSize work the size out rather than take a stored value.
        h.imageSize = 0;  // size derived from width, height and depth
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(FrameSize(h), c.frame);
        const auto file = MakeBmpFileHeader(h);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(&file[2]), c.file);
        EXPECT_EQ(Le32(&file[6]), 0u);
        EXPECT_EQ(Le32(&file[10]), c.offset);
    }
    EXPECT_EQ(FrameSize(BitmapInfoHeader{}), 0u) << "no picture, no frame";
}

TEST(Dib, HeaderRoundTripsThroughItsFortyBytes) {
    BitmapInfoHeader h = MakeBgr24Header(321, 17);
    h.xPelsPerMeter = 2835;
    h.coloursImportant = 7;
    const auto bytes = SerializeHeader(h);
    EXPECT_EQ(Le32(&bytes[0]), 40u);
    // 321 pixels take 963 bytes, padded to 964, times 17 rows.
    EXPECT_EQ(Le32(&bytes[20]), 964u * 17) << "image size counts padded rows";
    const BitmapInfoHeader back = ParseHeader(bytes.data());
    EXPECT_EQ(back.width, 321);
    EXPECT_EQ(back.height, 17);
    EXPECT_EQ(back.bitCount, 24);
    EXPECT_EQ(back.planes, 1);
    EXPECT_EQ(back.imageSize, h.imageSize);
    EXPECT_EQ(back.xPelsPerMeter, 2835);
    EXPECT_EQ(back.coloursImportant, 7u);
}

TEST(Dib, FrameRowsAreStoredBottomUpWithZeroPadding) {
    // 2 x 3 pixels, rows top-down with 2 bytes of junk after each row.
    const std::vector<uint8_t> src = {1, 1, 1, 2, 2, 2, 99, 99,  //
                                      3, 3, 3, 4, 4, 4, 99, 99,  //
                                      5, 5, 5, 6, 6, 6, 99, 99};
    VideoFrame f{src.data(), src.size(), 2, 3, 8};
    std::vector<uint8_t> dst(24, 0xEE);
    // The bottom source row is written first and the two junk bytes of each row become zero
    // padding.
    EXPECT_EQ(CopyFrameBottomUp(f, dst.data(), dst.size(), 8), 24u);
    const std::vector<uint8_t> expected = {5, 5, 5, 6, 6, 6, 0, 0, 3, 3, 3, 4,
                                           4, 4, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0};
    EXPECT_EQ(dst, expected);

    // A short destination gets only what fits, the rest is untouched.
    std::vector<uint8_t> small(11, 0xEE);
    // Only 10 of the 11 bytes are offered: the first 8 take the bottom row, bytes 8 and 9 the
    // start of the middle row, and byte 10 stays as a sentinel.
    EXPECT_EQ(CopyFrameBottomUp(f, small.data(), 10, 8), 10u);
    EXPECT_EQ(small[8], 3);
    EXPECT_EQ(small[9], 3);
    EXPECT_EQ(small[10], 0xEE);
}

TEST(Dib, ExtensionIsTakenFromTheFileName) {
    // Only a dot in the last path component counts, so a.b/c has none and .bmp alone is all
    // extension; letter case is kept.
    const std::pair<const char*, const char*> cases[] = {{"/tmp/webcam0.BMP", ".BMP"},
                                                         {"a.b/c", ""},
                                                         {"clip.tar.avi", ".avi"},
                                                         {"noext", ""},
                                                         {"dir/.bmp", ".bmp"}};
    for (const auto& [path, ext] : cases)
        EXPECT_EQ(FileExtension(path), ext) << path;
}
