// Sizes read from headers against the decoders, on files written by other
// programs (the shared corpus) and the metafile fixtures: wherever a file
// decodes, its header gives the decoded picture's size.
#include <gtest/gtest.h>

#include <string>

#include "ImageFile.h"
#include "ReaderTestSupport.h"

namespace pelorin::test::readers {
namespace {

TEST(ReadImageSize, AgreesWithTheDecoderOnFilesOfOtherPrograms) {
    std::vector<std::filesystem::path> files = {TestData("rect.emf"), TestData("rect.wmf"),
                                                TestData("small.pict")};
    for (const char* folder : {"bmp", "emf", "emf-corrupted", "pcx", "pict", "psd", "tga", "wmf"})
        for (const auto& path : CorpusFiles(folder))
            files.push_back(path);
    size_t decoded = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const Bytes file = ReadFile(path);
        const std::string name = path.filename().string();
        CImage img;
        if (!LoadImageMemory(file.data(), file.size(), img, name))
            continue;
        ++decoded;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(ReadImageMemorySize(file.data(), file.size(), w, h, name));
        EXPECT_EQ(w, img.GetWidth());
        EXPECT_EQ(h, img.GetHeight());
        // From the file, reading only what the header needs.
        const uint64_t before = ImageDecodeCount();
        w = h = 0;
        ASSERT_TRUE(ReadImageFileSize(path.string(), w, h));
        EXPECT_EQ(w, img.GetWidth());
        EXPECT_EQ(h, img.GetHeight());
        // PICT alone is decoded to know its size.
        const bool pict = path.parent_path().filename() == "pict" || name == "small.pict";
        EXPECT_EQ(ImageDecodeCount() - before, pict ? 1u : 0u);
    }
    EXPECT_GE(decoded, 3u);
}

}  // namespace
}  // namespace pelorin::test::readers
