// The PSD reader: colour modes, 8 and 16 bits, raw and PackBits composites,
// extra channels, damaged files, and the corpus of files from other programs.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ReaderTestSupport.h"
#include "decode/Decoders.h"

namespace pelorin::test::readers {
namespace {

using decode::DecodePsd;

// 5 x 3 pixels: small enough that every truncation can be tried, and wide enough for PackBits runs
// and literals.
constexpr int kW = 5;
constexpr int kH = 3;
// The number of palette entries written and the value of the colour-count resource. The other 251
// palette slots get filler.
constexpr unsigned kIndexedColours = 5;

// The colour-mode numbers as stored big-endian at byte 24 of the PSD header.
enum Mode : uint16_t { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kDuotone = 8 };

struct PsdCase {
    const char* name;
    uint16_t mode;
    uint16_t depth;
    uint16_t channels;
    bool packBits;
};

// The 8-bit level of channel c at (x, y).
uint8_t Level(const PsdCase& k, int c, int x, int y) {
    if (k.mode == kIndexed)
        return uint8_t((x + y) % kIndexedColours);
    return uint8_t((37 * c + 50 * x + 90 * y) % 256);
}
uint32_t PaletteColour(unsigned i) {
    // Entries 0..4 give 0x102030 up to 0x50A0F0: distinct and within 24 bits.
    return 0x102030u * (i + 1);
}

// The colour the reader must produce at (x, y), computed from the same levels that MakePsd writes.
uint32_t Expected(const PsdCase& k, int x, int y) {
    auto grey = [](uint32_t g) { return (g << 16) | (g << 8) | g; };
    switch (k.mode) {
        case kBitmap:
            return ((x + y) % 2) ? 0x000000u : 0xFFFFFFu;  // set bits are black
        case kIndexed:
            return PaletteColour(Level(k, 0, x, y));
        case kRgb:
            return (uint32_t{Level(k, 0, x, y)} << 16) | (Level(k, 1, x, y) << 8) |
                   Level(k, 2, x, y);
        case kCmyk: {
            const unsigned kk = Level(k, 3, x, y);
            // The fourth CMYK channel scales the first three, rounded to nearest. For example,
            // levels 255 and 255 give (65025 + 127) / 255 = 255.
            auto ch = [&](int c) { return (Level(k, c, x, y) * kk + 127) / 255; };
            return (ch(0) << 16) | (ch(1) << 8) | ch(2);
        }
        default:
            return grey(Level(k, 0, x, y));
    }
}

// One PackBits row: runs of three or more equal bytes as run packets.
Bytes PackBits(const Bytes& row) {
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.push_back(uint8_t(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // At this point the bytes at i do not begin a run of three, so the literal always holds at
        // least one byte.
        size_t lit = 0;
        while (i + lit < row.size() && lit < 128 &&
               !(i + lit + 2 < row.size() && row[i + lit] == row[i + lit + 1] &&
                 row[i + lit] == row[i + lit + 2]))
            ++lit;
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + lit));
        i += lit;
    }
    return out;
}

void Be16(Bytes& f, unsigned v) {
    f.insert(f.end(), {uint8_t(v >> 8), uint8_t(v)});
}
void Be32(Bytes& f, uint32_t v) {
    Be16(f, v >> 16);
    Be16(f, v & 0xFFFF);
}

// One channel row as the file stores it. In bitmap mode the 5 pixels fill the top bits of one
// byte, with bit 7 for x = 0.
Bytes ChannelRow(const PsdCase& k, int c, int y) {
    Bytes row;
    if (k.mode == kBitmap) {
        uint8_t byte = 0;
        for (int x = 0; x < kW; ++x)
            if ((x + y) % 2)
                byte |= uint8_t(0x80 >> x);
        row.push_back(byte);
        return row;
    }
    for (int x = 0; x < kW; ++x) {
        const uint8_t v = Level(k, c, x, y);
        if (k.depth == 16) {
            // Off the exact multiple of 257 to check the rounding to 8 bits.
            Be16(row, v * 257u + (v < 255 ? 100 : 0));
        } else {
            row.push_back(v);
        }
    }
    return row;
}

// Writes the header: version at byte 4, channels at 12, height at 14, width at 18, depth at 22 and
// mode at 24. Then come three length-prefixed sections (mode data, resources, layers), the
// compression word, and finally the rows, channel by channel and top to bottom.
Bytes MakePsd(const PsdCase& k) {
    Bytes f = {'8', 'B', 'P', 'S'};
    Be16(f, 1);
    f.insert(f.end(), 6, 0);
    Be16(f, k.channels);
    Be32(f, kH);
    Be32(f, kW);
    Be16(f, k.depth);
    Be16(f, k.mode);
    if (k.mode == kIndexed) {
        Be32(f, 768);
        // The palette is stored as 256 reds, then 256 greens, then 256 blues. The 0xEE filler
        // beyond the fifth entry would show if the reader ignored the count resource.
        for (int shift : {16, 8, 0})
            for (unsigned i = 0; i < 256; ++i)
                f.push_back(i < kIndexedColours ? uint8_t(PaletteColour(i) >> shift) : 0xEE);
        // Resources: an unrelated one with a name, then the colour count.
        Bytes res = {'8', 'B', 'I', 'M', 0x03, 0xED, 3, 'a', 'b', 'c'};
        Be32(res, 3);
        res.insert(res.end(), {1, 2, 3, 0});
        res.insert(res.end(), {'8', 'B', 'I', 'M', 0x04, 0x16, 0, 0});
        Be32(res, 2);
        Be16(res, kIndexedColours);
        Be32(f, uint32_t(res.size()));
        f.insert(f.end(), res.begin(), res.end());
    } else {
        Be32(f, 0);
        Be32(f, 0);
    }
    Be32(f, 6);  // a layer section the reader must step over
    f.insert(f.end(), {9, 9, 9, 9, 9, 9});
    Be16(f, k.packBits ? 1 : 0);
    std::vector<Bytes> rows;
    for (int c = 0; c < k.channels; ++c)
        for (int y = 0; y < kH; ++y)
            rows.push_back(ChannelRow(k, c, y));
    // For PackBits, a table of 16-bit byte counts, one per row of every channel, comes before all
    // the compressed rows.
    if (k.packBits) {
        for (auto& r : rows)
            r = PackBits(r);
        for (const auto& r : rows)
            Be16(f, unsigned(r.size()));
    }
    for (const auto& r : rows)
        f.insert(f.end(), r.begin(), r.end());
    return f;
}

const PsdCase kCases[] = {
    {"rgb8_raw", kRgb, 8, 3, false},
    {"rgb8_packbits", kRgb, 8, 3, true},
    {"rgb16_raw", kRgb, 16, 3, false},
    {"rgb8_packbits_with_alpha", kRgb, 8, 4, true},
    {"grey8_packbits", kGrey, 8, 1, true},
    {"grey16_packbits", kGrey, 16, 1, true},
    {"cmyk8_raw", kCmyk, 8, 4, false},
    {"cmyk16_packbits_with_alpha", kCmyk, 16, 5, true},
    {"indexed8_packbits", kIndexed, 8, 1, true},
    {"bitmap_raw", kBitmap, 1, 1, false},
    {"bitmap_packbits", kBitmap, 1, 1, true},
    {"duotone8_raw", kDuotone, 8, 1, false},
};

// gtest calls this to print a case as its name rather than as raw bytes.
void PrintTo(const PsdCase& c, std::ostream* os) {
    *os << c.name;
}

class PsdCases : public ::testing::TestWithParam<PsdCase> {};

// Bitmap mode decodes to 1 bit, RGB and CMYK to 24 bits, and grey, duotone and indexed to 8 bits.
// Indexed keeps only the 5 counted palette entries, while grey and duotone get a full 256-entry
// palette.
TEST_P(PsdCases, DecodesTheComposite) {
    const PsdCase& k = GetParam();
    const Bytes file = MakePsd(k);
    CImage img;
    ASSERT_TRUE(DecodePsd(file.data(), file.size(), img));
    ASSERT_EQ(img.GetWidth(), uint32_t(kW));
    ASSERT_EQ(img.GetHeight(), uint32_t(kH));
    const std::map<uint16_t, uint16_t> bits = {{kBitmap, 1}, {kRgb, 24}, {kCmyk, 24}};
    EXPECT_EQ(img.GetBits(), bits.count(k.mode) ? bits.at(k.mode) : 8);
    if (k.mode == kIndexed) {
        EXPECT_EQ(img.GetPalette().size(), kIndexedColours);
    }
    if (k.mode == kGrey || k.mode == kDuotone) {
        EXPECT_EQ(img.GetPalette().size(), 256u);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(ColourAt(img, x, y), Expected(k, x, y)) << "x=" << x << " y=" << y;
}

// The case names become the test names, so they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, PsdCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PsdDecoder, EveryTruncationIsRefusedAndLeavesThePictureAlone) {
    // Raw RGB, PackBits RGB and indexed files are cut at every length from 0 to one byte short.
    // Each cut must fail and leave the sentinel picture untouched.
    for (const PsdCase& k : {kCases[0], kCases[1], kCases[8]}) {
        const Bytes file = MakePsd(k);
        for (size_t cut = 0; cut < file.size(); ++cut) {
            CImage img = Sentinel();
            EXPECT_FALSE(DecodePsd(file.data(), cut, img)) << k.name << " cut at " << cut;
            EXPECT_TRUE(img.SameContent(Sentinel()));
        }
    }
}

TEST(PsdDecoder, RefusesWhatItCannotHonour) {
    struct Damage {
        const char* what;
        size_t offset;  // of a big-endian 16-bit field in the rgb8_packbits file
        unsigned value;
    };
    const Bytes good = MakePsd(kCases[1]);
    // The compression word follows the 26-byte header, the three 4-byte section lengths and the 6
    // filler bytes, so it sits at byte 44.
    const size_t compression = 26 + 4 + 4 + 4 + 6;
    const Damage damages[] = {
        {"version 3", 4, 3},
        {"no channels", 12, 0},
        {"RGB with two channels", 12, 2},
        {"32-bit float", 22, 32},
        {"Lab colour", 24, 9},
        {"ZIP compression", compression, 2},
        {"row longer than the file", compression + 2, 0xFFFF},
    };
    for (const Damage& d : damages) {
        Bytes file = good;
        // Each damage overwrites one big-endian 16-bit field in a fresh copy of the good file.
        file[d.offset] = uint8_t(d.value >> 8);
        file[d.offset + 1] = uint8_t(d.value);
        CImage img = Sentinel();
        EXPECT_FALSE(DecodePsd(file.data(), file.size(), img)) << d.what;
        EXPECT_TRUE(img.SameContent(Sentinel())) << d.what;
    }
}

TEST(PsdDecoder, HugeHeaderOnATinyFileIsRefusedBeforeAllocating) {
    // 30000 x 30000 PackBits RGB whose rows are all one byte long.
    PsdCase k = kCases[1];
    Bytes file = MakePsd(k);
    // Height and width are 32-bit big-endian fields at bytes 14 and 18. The value 0x00007530 is
    // 30000.
    const size_t height = 14, width = 18;
    for (size_t at : {height, width}) {
        file[at] = 0;
        file[at + 1] = 0;
        file[at + 2] = 0x75;
        file[at + 3] = 0x30;
    }
    // 3 channels x 30000 rows x 2 bytes = 180000 bytes, the size of the count table alone, so the
    // file holds far too little for 30000 x 30000 pixels.
    file.resize(file.size() + 3 * 30000 * 2, 0);  // a count table and nothing else
    CImage img = Sentinel();
    EXPECT_FALSE(DecodePsd(file.data(), file.size(), img));
    EXPECT_TRUE(img.SameContent(Sentinel()));
}

TEST(PsdDecoder, PackBitsRowsAreCutOrPaddedToTheirLength) {
    // A 4 x 2 grey picture: row 0's run claims 8 bytes, row 1 ends after 2.
    Bytes f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0,
               1,   0,   0,   0,   2, 0, 0, 0, 4, 0, 8, 0, 1};
    // Twelve zeros give the three 4-byte section lengths, all zero.
    f.insert(f.end(), 12, 0);  // empty mode data, resources, layers
    // Compression 1, then the counts 2 and 3. Row 0 is 0xF9, which is -7 as a signed byte, so byte
    // 7 repeats 8 times. Row 1 is header 1, a literal of the 2 bytes 5 and 6.
    f.insert(f.end(), {0, 1, 0, 2, 0, 3, 0xF9, 7, 1, 5, 6});
    CImage img;
    ASSERT_TRUE(DecodePsd(f.data(), f.size(), img));
    EXPECT_EQ(std::vector<uint8_t>(img.Row(0), img.Row(0) + 4), (std::vector<uint8_t>{7, 7, 7, 7}));
    // Bytes the row did not supply come out as 0.
    EXPECT_EQ(std::vector<uint8_t>(img.Row(1), img.Row(1) + 4), (std::vector<uint8_t>{5, 6, 0, 0}));
}

// Files written by Photoshop, GIMP and others: each loads at its header's
// size and depth, except the 32-bit float one and one whose rows run past the
// end of the file (other readers refuse it too). The pixels were compared by
// hand with ImageMagick's reader: equal for opaque files, within 1 for CMYK.
TEST(PsdDecoder, CorpusLoads) {
    const auto files = CorpusFiles("psd");
    // The corpus is optional: without it the test is skipped rather than failed.
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    const std::set<std::string> refused = {"32bit5x5.psd", "short-packbits.psd"};
    const std::map<std::string, size_t> paletteSizes = {
        {"adobehq_ind.psd", 64}, {"coral_fish.psd", 256}, {"test_indexed.psd", 253}};
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const Bytes file = ReadFile(path);
        CImage img = Sentinel();
        if (refused.count(name)) {
            EXPECT_FALSE(DecodePsd(file.data(), file.size(), img));
            EXPECT_TRUE(img.SameContent(Sentinel()));
            continue;
        }
        ASSERT_TRUE(DecodePsd(file.data(), file.size(), img));
        // Reads a 32-bit big-endian header field straight from the file bytes.
        auto be = [&](size_t at) {
            return (uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) |
                   file[at + 3];
        };
        EXPECT_EQ(img.GetHeight(), be(14));
        EXPECT_EQ(img.GetWidth(), be(18));
        const unsigned mode = (file[24] << 8) | file[25];
        EXPECT_EQ(img.GetBits(), mode == kBitmap ? 1 : (mode == kRgb || mode == kCmyk) ? 24 : 8);
        if (paletteSizes.count(name)) {
            EXPECT_EQ(img.GetPalette().size(), paletteSizes.at(name));
        }
        const auto colours = Colours(img);
        const size_t distinct = std::set<uint32_t>(colours.begin(), colours.end()).size();
        // More than one distinct colour shows the pixels were decoded and not left as a fill.
        EXPECT_GT(distinct, name == "long-layer-names.psd" ? 0u : 1u);  // that one is flat grey
    }
}

}  // namespace
}  // namespace pelorin::test::readers
