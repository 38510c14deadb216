// The TGA reader: every image type and depth, both origins and directions,
// colour maps with a first-entry index, run-length packets across rows,
// damaged files, header recognition, and the corpus against GraphicsMagick.
#include <gtest/gtest.h>

#include <cstring>

#include "ReaderTestSupport.h"
#include "decode/Decoders.h"

namespace pelorin::test::readers {
namespace {

using decode::DecodeTga;
using decode::LooksLikeTga;

constexpr int kW = 5;  // odd width: rows are not a multiple of 4 bytes
constexpr int kH = 3;

struct TgaCase {
    const char* name;
    uint8_t type;
    uint8_t depth;
    uint8_t descriptor;  // 0x20 top-down, 0x10 right-to-left
    uint16_t mapFirst = 0;
    uint8_t mapDepth = 0;  // 0: no colour map
    uint16_t mapLength = 0;
    bool footer = false;
};

bool Mapped(const TgaCase& c) {
    return (c.type & 7) == 1;
}
bool Grey(const TgaCase& c) {
    return (c.type & 7) == 3;
}

// A colour every depth can hold exactly: 5-bit channels widened as the reader does.
uint32_t Widen5(uint32_t r5, uint32_t g5, uint32_t b5) {
    auto w = [](uint32_t c) { return (c << 3) | (c >> 2); };
    return (w(r5) << 16) | (w(g5) << 8) | w(b5);
}
uint32_t MapColour(unsigned i) {
    return Widen5(i % 32, (i * 7) % 32, (i * 13) % 32);
}
unsigned IndexAt(const TgaCase& c, int x, int y) {
    return c.mapFirst + unsigned(x + 2 * y) % 6;
}
uint32_t ExpectedAt(const TgaCase& c, int x, int y) {
    if (Mapped(c))
        return MapColour(IndexAt(c, x, y));
    if (Grey(c)) {
        const uint32_t g = uint32_t(30 * x + 60 * y);
        return (g << 16) | (g << 8) | g;
    }
    return Widen5(uint32_t(x * 6), uint32_t(y * 9 + 1), uint32_t(31 - x - y));
}

void PutPixel(Bytes& out, const TgaCase& c, int x, int y) {
    const uint32_t rgb = ExpectedAt(c, x, y);
    const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
    if (Mapped(c)) {
        const unsigned i = IndexAt(c, x, y);
        out.push_back(uint8_t(i));
        if (c.depth == 16)
            out.push_back(uint8_t(i >> 8));
    } else if (Grey(c)) {
        out.push_back(b);
        if (c.depth == 16)
            out.push_back(0x80);  // alpha
    } else if (c.depth <= 16) {
        const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | 0x8000;
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    } else {
        out.insert(out.end(), {b, g, r});
        if (c.depth == 32)
            out.push_back(0x7F);
    }
}

// The whole pixel stream in file order, then run-length coded as one stream
// when the type asks for it, so that packets run on from one row to the next.
Bytes MakeTga(const TgaCase& c) {
    Bytes pixels;
    const size_t bpp = (c.depth + 7) / 8;
    for (int r = 0; r < kH; ++r)
        for (int i = 0; i < kW; ++i) {
            const int y = (c.descriptor & 0x20) ? r : kH - 1 - r;
            const int x = (c.descriptor & 0x10) ? kW - 1 - i : i;
            PutPixel(pixels, c, x, y);
        }
    if (c.type >= 9) {
        // Runs of two or more equal pixels as run packets, the rest as raw ones.
        Bytes coded;
        const size_t n = pixels.size() / bpp;
        size_t i = 0;
        auto same = [&](size_t a, size_t b) {
            return std::memcmp(&pixels[a * bpp], &pixels[b * bpp], bpp) == 0;
        };
        while (i < n) {
            size_t run = 1;
            while (i + run < n && run < 128 && same(i, i + run))
                ++run;
            if (run >= 2) {
                coded.push_back(uint8_t(0x80 | (run - 1)));
                coded.insert(coded.end(), &pixels[i * bpp], &pixels[i * bpp] + bpp);
            } else {
                size_t raw = 1;
                while (i + raw < n && raw < 128 && !(i + raw + 1 < n && same(i + raw, i + raw + 1)))
                    ++raw;
                coded.push_back(uint8_t(raw - 1));
                coded.insert(coded.end(), &pixels[i * bpp], &pixels[(i + raw) * bpp]);
                run = raw;
            }
            i += run;
        }
        pixels = coded;
    }
    const std::string id = "pelorin";
    Bytes f = {uint8_t(id.size()),
               uint8_t(c.mapDepth ? 1 : 0),
               c.type,
               uint8_t(c.mapFirst),
               uint8_t(c.mapFirst >> 8),
               uint8_t(c.mapLength),
               uint8_t(c.mapLength >> 8),
               c.mapDepth,
               0,
               0,
               0,
               0,
               kW,
               0,
               kH,
               0,
               c.depth,
               c.descriptor};
    for (char ch : id)
        f.push_back(uint8_t(ch));
    for (unsigned i = 0; i < c.mapLength; ++i) {
        const uint32_t rgb = MapColour(c.mapFirst + i);
        const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
        if (c.mapDepth == 16) {
            const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)});
        } else {
            f.insert(f.end(), {b, g, r});
            if (c.mapDepth == 32)
                f.push_back(255);
        }
    }
    f.insert(f.end(), pixels.begin(), pixels.end());
    if (c.footer) {
        f.insert(f.end(), 8, 0);
        const char sig[] = "TRUEVISION-XFILE.";
        f.insert(f.end(), sig, sig + 18);  // with its terminating NUL
    }
    return f;
}

const TgaCase kCases[] = {
    {"true24_bottom_up", 2, 24, 0x00},
    {"true32_top_down", 2, 32, 0x28},
    {"true16_top_right_to_left", 2, 16, 0x31},
    {"true15_bottom_right_to_left", 2, 15, 0x10},
    {"rle24_bottom_up", 10, 24, 0x00, 0, 0, 0, true},
    {"rle32_top_down", 10, 32, 0x28},
    {"rle16_bottom_up", 10, 16, 0x01},
    {"grey8", 3, 8, 0x00},
    {"grey8_rle_top_down", 11, 8, 0x20},
    {"grey16_with_alpha", 3, 16, 0x28},
    {"mapped8_map24", 1, 8, 0x00, 0, 24, 6},
    {"mapped8_first4_map16_rle", 9, 8, 0x20, 4, 16, 6},
    {"mapped8_map32_right_to_left", 1, 8, 0x10, 0, 32, 6, true},
    {"mapped16_indices_rle", 9, 16, 0x00, 300, 24, 6},
};

void PrintTo(const TgaCase& c, std::ostream* os) {
    *os << c.name;
}

class TgaCases : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaCases, DecodesEveryPixelInPlace) {
    const TgaCase& c = GetParam();
    const Bytes file = MakeTga(c);
    EXPECT_TRUE(LooksLikeTga(file.data(), file.size()));
    CImage img;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), img));
    ASSERT_EQ(img.GetWidth(), uint32_t(kW));
    ASSERT_EQ(img.GetHeight(), uint32_t(kH));
    const bool eightBit = Grey(c) || (Mapped(c) && c.depth == 8);
    EXPECT_EQ(img.GetBits(), eightBit ? 8 : 24);
    if (Mapped(c) && c.depth == 8) {
        // Palette index = file index; the palette reaches as far as the map.
        EXPECT_EQ(img.GetPalette().size(), size_t{c.mapFirst} + c.mapLength);
        EXPECT_EQ(img.GetPixelFast(0, 0), IndexAt(c, 0, 0));
    }
    if (Grey(c)) {
        EXPECT_EQ(img.GetPalette().size(), 256u);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(ColourAt(img, x, y), ExpectedAt(c, x, y)) << "x=" << x << " y=" << y;
}

INSTANTIATE_TEST_SUITE_P(Types, TgaCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TgaDecoder, EveryTruncationIsRefusedAndLeavesThePictureAlone) {
    for (const TgaCase& c : {kCases[0], kCases[5], kCases[11]}) {
        const Bytes file = MakeTga(c);
        for (size_t cut = 0; cut < file.size(); ++cut) {
            CImage img = Sentinel();
            EXPECT_FALSE(DecodeTga(file.data(), cut, img)) << c.name << " cut at " << cut;
            EXPECT_TRUE(img.SameContent(Sentinel()));
        }
    }
}

TEST(TgaDecoder, RefusesHeadersItCannotHonour) {
    struct Damage {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Damage damages[] = {
        {"unknown type", 2, 4},      {"compressed colour-mapped without a map", 1, 0},
        {"depth 12", 16, 12},        {"zero width", 12, 0},
        {"colour map type 2", 1, 2},
    };
    const Bytes good = MakeTga(kCases[10]);
    for (const Damage& d : damages) {
        Bytes file = good;
        file[d.offset] = d.value;
        if (d.offset == 12)
            file[13] = 0;
        CImage img = Sentinel();
        EXPECT_FALSE(DecodeTga(file.data(), file.size(), img)) << d.what;
        EXPECT_TRUE(img.SameContent(Sentinel())) << d.what;
        EXPECT_FALSE(LooksLikeTga(file.data(), file.size())) << d.what;
    }
}

TEST(TgaDecoder, HugeHeaderOnATinyFileIsRefusedBeforeAllocating) {
    // 30000 x 30000 run-length true colour (within the container's limits)
    // in a few bytes: refused from the data size, no allocation is tried.
    Bytes file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 24, 0};
    file.insert(file.end(), {0xFF, 1, 2, 3});
    CImage img = Sentinel();
    EXPECT_FALSE(DecodeTga(file.data(), file.size(), img));
    EXPECT_TRUE(img.SameContent(Sentinel()));
}

TEST(TgaDecoder, RunPacketLongerThanThePictureStopsAtItsEnd) {
    // A 2 x 2 picture whose single run packet claims 128 pixels.
    Bytes file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20, 0xFF, 10, 20, 30};
    file.resize(file.size() + 100, 0);  // the file is long enough to look honest
    CImage img;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), img));
    EXPECT_EQ(Colours(img), std::vector<uint32_t>(4, 0x1E140Au));
}

TEST(TgaDecoder, PixelIndexBeyondTheMapGetsABlackEntry) {
    TgaCase c = kCases[10];
    Bytes file = MakeTga(c);
    file.back() = 200;  // last pixel points far past the 6-entry map
    CImage img;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), img));
    EXPECT_EQ(img.GetPalette().size(), 201u);
    EXPECT_EQ(img.GetPalette()[200], 0u);
}

TEST(TgaDecoder, RecognitionNeedsAConsistentHeaderOrTheFooter) {
    const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13,
                       'I',  'H', 'D', 'R', 0,  0,  0,  1,  0, 0, 0, 1};
    EXPECT_FALSE(LooksLikeTga(png.data(), png.size()));
    const std::string text = "P6\n# a portable pixmap, not a targa\n2 2\n255\n";
    EXPECT_FALSE(LooksLikeTga(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_FALSE(LooksLikeTga(png.data(), 10));

    // Map fields on a picture without a map: only the footer vouches for it.
    TgaCase c = kCases[0];
    Bytes odd = MakeTga(c);
    odd[5] = 16;
    EXPECT_FALSE(LooksLikeTga(odd.data(), odd.size()));
    c.footer = true;
    Bytes withFooter = MakeTga(c);
    withFooter[5] = 16;
    EXPECT_TRUE(LooksLikeTga(withFooter.data(), withFooter.size()));
}

// Every corpus file loads with its header's size, and matches GraphicsMagick's
// own decoding wherever gm reads the file (it cannot read 16-bit grey).
TEST(TgaDecoder, CorpusMatchesTheReferenceDecoder) {
    const auto files = CorpusFiles("tga");
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    int compared = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes file = ReadFile(path);
        EXPECT_TRUE(LooksLikeTga(file.data(), file.size()));
        CImage img;
        ASSERT_TRUE(DecodeTga(file.data(), file.size(), img));
        EXPECT_EQ(img.GetWidth(), uint32_t(file[12] | (file[13] << 8)));
        EXPECT_EQ(img.GetHeight(), uint32_t(file[14] | (file[15] << 8)));
        const auto ref = DecodeWithGm(path, "TGA");
        if (!ref)
            continue;
        ++compared;
        EXPECT_EQ(MaxChannelDifference(Colours(img), ref->colours), 0);
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace pelorin::test::readers
