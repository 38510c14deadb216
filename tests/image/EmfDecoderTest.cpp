// Enhanced metafiles: drawn on white at their bounds size, shrunk to the
// pixel budget, damaged record chains refused, and the valid and corrupted
// corpus files (corrupted ones may load or fail, never crash).
#include <gtest/gtest.h>

#include <cstring>

#include "ReaderTestSupport.h"
#include "decode/Decoders.h"
#include "decode/EmfRender.h"

// Text in metafiles is laid out through fontconfig, which keeps its font
// patterns for the life of the process; the leak checker of the sanitizer
// build is told so rather than failing on them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace pelorin::test::readers {
namespace {

using decode::DecodeEmf;
using decode::RenderEmf;

// tests/data/make_metafile_fixtures.py: bounds 40 x 30, a red rectangle from
// (10, 5) to (30, 20) on a blank page.
Bytes Fixture() {
    return ReadFile(TestData("rect.emf"));
}

void PutLe32(Bytes& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + i] = uint8_t(v >> (8 * i));
}

TEST(EmfDecoder, DrawsOnWhiteAtTheBoundsSize) {
    const Bytes file = Fixture();
    CImage img;
    ASSERT_TRUE(DecodeEmf(file.data(), file.size(), img));
    ASSERT_EQ(img.GetBits(), 24);
    ASSERT_EQ(img.GetWidth(), 40u);
    ASSERT_EQ(img.GetHeight(), 30u);
    EXPECT_EQ(ColourAt(img, 20, 12), 0xFF0000u);
    EXPECT_EQ(ColourAt(img, 11, 6), 0xFF0000u);
    EXPECT_EQ(ColourAt(img, 28, 18), 0xFF0000u);
    for (auto [x, y] : {std::pair{0, 0}, {39, 29}, {5, 12}, {35, 12}, {20, 2}, {20, 25}})
        EXPECT_EQ(ColourAt(img, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(EmfDecoder, LargePagesAreShrunkAsAWholeToTheBudget) {
    const Bytes file = Fixture();
    CImage img;
    // 1200 pixels allowed for a 1200-pixel page fit exactly; 300 halve each side.
    ASSERT_TRUE(RenderEmf(file.data(), file.size(), 1200, img));
    EXPECT_EQ(img.GetWidth(), 40u);
    ASSERT_TRUE(RenderEmf(file.data(), file.size(), 300, img));
    EXPECT_EQ(img.GetWidth(), 20u);
    EXPECT_EQ(img.GetHeight(), 15u);
    EXPECT_EQ(ColourAt(img, 10, 6), 0xFF0000u);
    EXPECT_EQ(ColourAt(img, 2, 2), 0xFFFFFFu);
}

TEST(EmfDecoder, DamagedFilesAreRefusedAndLeaveThePictureAlone) {
    const Bytes good = Fixture();
    const size_t firstRecord = 108;
    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Damage damages[] = {
        {"not a header record", 0, 2},
        {"no signature", 40, 0x20202020},
        {"header shorter than a header", 4, 40},
        {"record size not a multiple of 4", firstRecord + 4, 22},
        {"record size beyond the file", firstRecord + 4, 0x7FFFFFF0},
        {"record size zero", firstRecord + 4, 0},
        // Found by fuzzing: libemf2svg read the description past the buffer.
        {"description offset without a description", 64, 176},
        {"description beyond the header", 60, 100},
    };
    for (const Damage& d : damages) {
        Bytes file = good;
        PutLe32(file, d.at, d.value);
        CImage img = Sentinel();
        EXPECT_FALSE(DecodeEmf(file.data(), file.size(), img)) << d.what;
        EXPECT_TRUE(img.SameContent(Sentinel())) << d.what;
    }
    for (size_t cut : {size_t{0}, size_t{50}, size_t{107}, good.size() - 1}) {
        CImage img = Sentinel();
        EXPECT_FALSE(DecodeEmf(good.data(), cut, img)) << "cut at " << cut;
        EXPECT_TRUE(img.SameContent(Sentinel()));
    }
}

// Corpus files are drawn with a small budget to keep the run short; pages
// within it keep their bounds size, larger ones keep their proportions.
TEST(EmfDecoder, CorpusLoadsAndCorruptedFilesNeverCrash) {
    const auto valid = CorpusFiles("emf");
    if (valid.empty())
        GTEST_SKIP() << "no corpus";
    constexpr uint64_t kBudget = 2'000'000;
    size_t loaded = 0;
    for (const auto& path : valid) {
        SCOPED_TRACE(path.filename().string());
        const Bytes file = ReadFile(path);
        CImage img;
        if (!RenderEmf(file.data(), file.size(), kBudget, img))
            continue;
        ++loaded;
        int32_t bounds[4];
        std::memcpy(bounds, file.data() + 8, sizeof bounds);
        const double w = double(bounds[2]) - bounds[0], h = double(bounds[3]) - bounds[1];
        if (w * h <= double(kBudget) && w >= 1 && h >= 1) {
            EXPECT_EQ(img.GetWidth(), uint32_t(w));
            EXPECT_EQ(img.GetHeight(), uint32_t(h));
        } else if (w >= 1 && h >= 1) {
            EXPECT_LE(uint64_t(img.GetWidth()) * img.GetHeight(), kBudget);
            EXPECT_NEAR(double(img.GetWidth()) / img.GetHeight(), w / h, 0.01 * w / h);
        }
    }
    // One valid file (61294.emf) has a record whose size runs past the file.
    EXPECT_GE(loaded, valid.size() - 1);

    for (const auto& path : CorpusFiles("emf-corrupted")) {
        SCOPED_TRACE(path.filename().string());
        const Bytes file = ReadFile(path);
        CImage img = Sentinel();
        if (!RenderEmf(file.data(), file.size(), kBudget, img)) {
            EXPECT_TRUE(img.SameContent(Sentinel()));
        } else {
            EXPECT_EQ(img.GetBits(), 24);
        }
    }
}

}  // namespace
}  // namespace pelorin::test::readers
