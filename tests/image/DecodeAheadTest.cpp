#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "DecodeAhead.h"
#include "ImageFile.h"
#include "ImageTestSupport.h"
#include "LoadTestSupport.h"

namespace {

using pelorin::DecodeAhead;
using pelorin::test::NoisePicture;
using pelorin::test::ScratchDir;

std::vector<std::string> WritePictures(int count) {
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k) {
        const std::string path = (ScratchDir() / ("ahead" + std::to_string(k) + ".bmp")).string();
        EXPECT_TRUE(NoisePicture(37 + k, 23, 24, k).Save(path));
        paths.push_back(path);
    }
    return paths;
}

// Whether decoded ahead, started early or decoded when taken, each file gives
// the picture LoadImageFile gives; a file that cannot be read fails alone.
TEST(DecodeAhead, GivesEachFileInOrderAndFailsUnreadableOnesAlone) {
    std::vector<std::string> paths = WritePictures(5);
    paths[2] = (ScratchDir() / "missing.bmp").string();
    for (size_t ahead : {0, 1, 3}) {
        SCOPED_TRACE(ahead);
        DecodeAhead decoder(paths, ahead);
        for (size_t k = 0; k < paths.size(); ++k) {
            if (ahead == 0 && k == 1)
                decoder.Start(3);  // early start of two files, one of them unreadable
            CImage got(1, 1, 24), expected;
            const bool loaded = LoadImageFile(paths[k], expected);
            EXPECT_EQ(decoder.Take(k, got), loaded) << k;
            if (loaded)
                EXPECT_TRUE(got.SameContent(expected)) << k;
            else
                EXPECT_EQ(got.GetWidth(), 1u) << "left unchanged";
        }
        CImage again;
        EXPECT_FALSE(decoder.Take(1, again));
        EXPECT_FALSE(decoder.Take(paths.size(), again));
    }
}

// A picture handed back is written over by a later JPEG of its size; any
// other file (another size, grey, CMYK, not a JPEG) gets its own memory.
// Either way each file gives the bytes LoadImageFile gives.
TEST(DecodeAhead, RecycledPicturesGiveTheSameBytes) {
    using pelorin::test::EncodeJpeg;
    using pelorin::test::EncodeJpegCmyk;
    using pelorin::test::EncodeJpegGrey;
    using pelorin::test::TestPicture;
    using pelorin::test::WriteScratch;
    const uint8_t ink[4] = {10, 200, 30, 40};
    const std::vector<std::string> paths = {
        WriteScratch("r0.jpg", EncodeJpeg(TestPicture(61, 37), 90, false)),
        WriteScratch("r1.jpg", EncodeJpeg(TestPicture(61, 37), 80, true)),
        WriteScratch("r2.jpg", EncodeJpeg(TestPicture(61, 37), 70, false)),
        WriteScratch("r3.jpg", EncodeJpegGrey(TestPicture(61, 37))),
        WriteScratch("r4.jpg", EncodeJpegCmyk(61, 37, ink)),
        WriteScratch("r5.jpg", EncodeJpeg(TestPicture(60, 37), 90, false)),
        WritePictures(1)[0],
        WriteScratch("r7.jpg", EncodeJpeg(TestPicture(61, 37), 95, false)),
    };
    DecodeAhead decoder(paths, 0);
    for (size_t k = 0; k < paths.size(); ++k) {
        CImage got, expected;
        ASSERT_TRUE(LoadImageFile(paths[k], expected)) << k;
        ASSERT_TRUE(decoder.Take(k, got)) << k;
        EXPECT_TRUE(got.SameContent(expected)) << k;
        const uint8_t* memory = got.Data();
        decoder.Recycle(std::move(got));
        EXPECT_TRUE(got.IsEmpty());
        decoder.Start(k + 1);  // takes the picture handed back
        if (k == 0) {
            CImage next, nextExpected;
            ASSERT_TRUE(LoadImageFile(paths[1], nextExpected));
            ASSERT_TRUE(decoder.Take(1, next));
            EXPECT_EQ(next.Data(), memory) << "a JPEG of the same size is decoded in place";
            EXPECT_TRUE(next.SameContent(nextExpected));
            decoder.Recycle(std::move(next));
            ++k;
        }
    }
}

TEST(DecodeAhead, DroppingItWaitsForTheDecodingsStarted) {
    const std::vector<std::string> paths = WritePictures(4);
    DecodeAhead decoder(paths, 2);
    CImage first;
    EXPECT_TRUE(decoder.Take(0, first));
}  // files 1 and 2 may still be decoding here

TEST(LoadImageFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = (ScratchDir() / "pipe.bmp").string();
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CImage image;
    EXPECT_FALSE(LoadImageFile(fifo, image));
    ::unlink(fifo.c_str());
}

}  // namespace
