// The fast Deflate: whatever the data, zlib's own inflater gives back the same
// bytes; flat data shrink to almost nothing, noise is stored, predicted
// pixels come out no larger than zlib's fastest level makes them, and the
// stream itself does not change from one version to the next.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "FastDeflate.h"

namespace pelorin {
namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(FastZlibBound(data.size()));
    out.resize(FastZlibCompress(data.data(), data.size(), out.data()));
    return out;
}

// zlib's inflater with its checks (header, code completeness, Adler-32).
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected) {
    std::vector<uint8_t> out(expected + 1);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), stream.size()), Z_OK);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Residuals of a predicted photograph: mostly small values around 0.
std::vector<uint8_t> Residuals(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 4.0);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(static_cast<int>(std::lround(d(rng))));
    return v;
}

TEST(FastDeflate, InflatesToTheSameBytes) {
    struct Case {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases = {{"empty", {}}, {"one byte", {42}}, {"seven", {1, 1, 1, 1, 1, 1, 1}}};
    for (size_t n :
         {8u, 9u, 15u, 16u, 17u, 258u, 259u, 266u, 267u, 1000u, 65535u, 65536u, 200001u}) {
        const std::string size = std::to_string(n);
        cases.push_back({"zeros " + size, std::vector<uint8_t>(n, 0)});
        cases.push_back({"ones " + size, std::vector<uint8_t>(n, 1)});
        cases.push_back({"noise " + size, Noise(n, static_cast<uint32_t>(n))});
        cases.push_back({"residuals " + size, Residuals(n, static_cast<uint32_t>(n))});
        // Runs of every length from 1 to 300 between noise: every length
        // code and its extra bits, runs cut at 258, runs not on a group of 8.
        std::vector<uint8_t> runs = Noise(n, 7);
        for (size_t i = 0, len = 1; i + len < n; i += 2 * len + 3, len = len % 300 + 1)
            std::fill(runs.begin() + static_cast<ptrdiff_t>(i),
                      runs.begin() + static_cast<ptrdiff_t>(i + len), runs[i]);
        cases.push_back({"runs " + size, runs});
        // One literal symbol only and runs of it.
        std::vector<uint8_t> sparse(n, 9);
        for (size_t i = 0; i < n; i += 1000)
            sparse[i] = 10;
        cases.push_back({"sparse " + size, sparse});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = Compress(c.data);
        ASSERT_LE(stream.size(), FastZlibBound(c.data.size()));
        EXPECT_EQ(Inflate(stream, c.data.size()), c.data);
    }
}

TEST(FastDeflate, SizesAgainstZlib) {
    const size_t n = 256 << 10;
    // Flat data: a few bits per run of 258.
    EXPECT_LT(Compress(std::vector<uint8_t>(n, 0)).size(), n / 200);
    // Noise does not grow beyond the stored size, nor do data whose counted
    // half foretells a smaller block than the whole makes: every other group
    // of eight holds bytes below 128, the groups between bytes above, which
    // the code built from the first ones writes in 15 bits.
    const size_t stored = n + 5 * (n / 65535 + 1) + 6;
    EXPECT_LE(Compress(Noise(n, 1)).size(), stored);
    std::vector<uint8_t> misleading = Noise(n, 3);
    for (size_t i = 0; i < n; ++i)
        misleading[i] = static_cast<uint8_t>((misleading[i] & 0x7f) | ((i / 8) % 2 ? 0x80 : 0));
    const std::vector<uint8_t> packed = Compress(misleading);
    EXPECT_LE(packed.size(), stored);
    EXPECT_EQ(Inflate(packed, n), misleading);
    // Predicted pixels: no larger than zlib's fastest level makes them.
    const std::vector<uint8_t> residuals = Residuals(n, 2);
    std::vector<uint8_t> z(compressBound(n));
    uLongf zsize = z.size();
    ASSERT_EQ(compress2(z.data(), &zsize, residuals.data(), n, 1), Z_OK);
    EXPECT_LE(Compress(residuals).size(), zsize);
}

// The stream is part of what the print files hold, so the same pixels must
// keep giving the same file. Bytes 0, 1, 2, ... half as frequent each time,
// with flat stretches and bursts of the rarest bytes, whose codes are the
// longest (15 bits, so four of them do not fit in one 56-bit put), pinned
// by size and CRC-32 to what the encoder has always written.
TEST(FastDeflate, StreamStaysByteForByte) {
    std::mt19937 rng(2024);
    std::vector<uint8_t> data(1000000);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(std::countr_zero(static_cast<uint32_t>(rng()) | 0x100000u));
    for (size_t i = 1000; i + 300 < data.size(); i += 9973)
        std::fill_n(data.begin() + static_cast<long>(i), 300, 7);
    for (size_t i = 5000; i + 16 < data.size(); i += 400009)
        for (size_t k = 0; k < 16; ++k)
            data[i + k] = static_cast<uint8_t>(17 + k % 3);
    auto crc = [](const std::vector<uint8_t>& v) {
        return crc32(0, v.data(), static_cast<uInt>(v.size()));
    };
    for (const bool last : {false, true}) {
        std::vector<uint8_t> part(FastDeflateBound(data.size()));
        part.resize(FastDeflate(data.data(), data.size(), last, part.data()));
        EXPECT_EQ(part.size(), last ? 245515u : 245520u);
        EXPECT_EQ(crc(part), last ? 0xddcf37b4u : 0x7e41a0c6u);
    }
    const std::vector<uint8_t> stream = Compress(data);
    EXPECT_EQ(stream.size(), 245521u);
    EXPECT_EQ(crc(stream), 0x51f10ea5u);
    EXPECT_EQ(Inflate(stream, data.size()), data);
}

}  // namespace
}  // namespace pelorin
