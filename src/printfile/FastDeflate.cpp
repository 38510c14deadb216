// Deflate with one dynamic Huffman block and distance-1 runs (see
// FastDeflate.h). The data are read twice: once to count the symbols (half
// of the literals), once to write them with the code built from the counts.
#include "FastDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace pelorin {

namespace {

constexpr int kLitLenCodes = 286;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;     // literal/length code lengths
constexpr int kMaxClBits = 7;    // code length code lengths
constexpr size_t kMaxRun = 258;  // the longest Deflate match
constexpr size_t kStoredMax = 65535;
constexpr size_t kSlack = 8;  // BitWriter stores 8 bytes at a time

// Length symbol, extra bit count and extra value of every match length.
struct LengthCode {
    uint16_t symbol = 0;
    uint8_t extraBits = 0;
    uint16_t extra = 0;
};

const std::array<LengthCode, kMaxRun + 1>& LengthCodes() {
    static const std::array<LengthCode, kMaxRun + 1> table = [] {
        static constexpr uint16_t kBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                               15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                               67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr uint8_t kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        std::array<LengthCode, kMaxRun + 1> t{};
        for (size_t len = 3; len <= kMaxRun; ++len) {
            int k = 28;
            while (kBase[k] > len)
                --k;
            t[len] = {static_cast<uint16_t>(257 + k), kExtra[k],
                      static_cast<uint16_t>(len - kBase[k])};
        }
        return t;
    }();
    return table;
}

// Calls sink.Literal(byte) and sink.Run(length) for the data. The data are
// taken eight bytes at a time: eight bytes equal to the byte before them
// start a run, taken as a copy at distance 1 as far as it goes (up to
// kMaxRun); any other eight bytes are literals. A run that starts inside a
// group of eight is found at the next group, so at most seven of its bytes
// go as literals, and nothing but the one comparison is spent per group.
template <class Sink>
void Scan(const uint8_t* p, size_t n, Sink& sink) {
    constexpr uint64_t kEveryByte = 0x0101010101010101ull;
    size_t i = 0;
    if (n >= 8) {
        sink.Literals8(p);
        i = 8;
    }
    while (i + 8 <= n) {
        const uint8_t v = p[i - 1];
        uint64_t group;
        std::memcpy(&group, p + i, 8);
        if (group != v * kEveryByte) {
            sink.Literals8(p + i);
            i += 8;
            continue;
        }
        const size_t end = std::min(n, i + kMaxRun);
        size_t j = i + 8;
        while (j < end && p[j] == v)
            ++j;
        sink.Run(j - i);
        i = j;
    }
    for (; i < n; ++i)
        sink.Literal(p[i]);
}

// Huffman code lengths for freq[0, n), none longer than limit: symbols of
// count 0 get length 0. Too deep a tree is rebuilt on halved counts, which
// flattens it; at worst all counts become 1 and the tree is balanced.
void CodeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    std::vector<uint64_t> f(freq, freq + n);
    std::vector<int> symbols;
    for (int i = 0; i < n; ++i)
        if (f[static_cast<size_t>(i)] > 0)
            symbols.push_back(i);
    std::fill(lengths, lengths + n, 0);
    const int m = static_cast<int>(symbols.size());
    if (m == 0)
        return;
    if (m == 1) {
        lengths[symbols[0]] = 1;
        return;
    }
    std::vector<uint64_t> weight(static_cast<size_t>(2 * m - 1));
    std::vector<int> parent(static_cast<size_t>(2 * m - 1)), depth(static_cast<size_t>(2 * m - 1));
    for (;;) {
        std::stable_sort(symbols.begin(), symbols.end(), [&](int a, int b) {
            return f[static_cast<size_t>(a)] < f[static_cast<size_t>(b)];
        });
        for (int k = 0; k < m; ++k)
            weight[static_cast<size_t>(k)] =
                f[static_cast<size_t>(symbols[static_cast<size_t>(k)])];
        // Two queues: the sorted leaves and the inner nodes, made in
        // increasing weight.
        int leaf = 0, inner = m;
        auto lightest = [&](int next) {
            if (leaf < m && (inner >= next || weight[static_cast<size_t>(leaf)] <=
                                                  weight[static_cast<size_t>(inner)]))
                return leaf++;
            return inner++;
        };
        for (int next = m; next < 2 * m - 1; ++next) {
            const int a = lightest(next);
            const int b = lightest(next);
            weight[static_cast<size_t>(next)] =
                weight[static_cast<size_t>(a)] + weight[static_cast<size_t>(b)];
            parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(b)] = next;
        }
        depth[static_cast<size_t>(2 * m - 2)] = 0;
        int deepest = 0;
        for (int k = 2 * m - 3; k >= 0; --k) {
            depth[static_cast<size_t>(k)] =
                depth[static_cast<size_t>(parent[static_cast<size_t>(k)])] + 1;
            deepest = std::max(deepest, depth[static_cast<size_t>(k)]);
        }
        if (deepest <= limit) {
            for (int k = 0; k < m; ++k)
                lengths[symbols[static_cast<size_t>(k)]] =
                    static_cast<uint8_t>(depth[static_cast<size_t>(k)]);
            return;
        }
        for (uint64_t& x : f)
            if (x > 0)
                x = (x + 1) / 2;
    }
}

// Canonical codes for the lengths, bit-reversed: Deflate sends Huffman codes
// from their most significant bit into a stream filled from the least.
void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[kMaxBits + 1] = {};
    for (int i = 0; i < n; ++i)
        ++count[lengths[i]];
    count[0] = 0;
    int next[kMaxBits + 1] = {};
    int code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int len = lengths[i];
        codes[i] = 0;
        if (len == 0)
            continue;
        const int c = next[len]++;
        int reversed = 0;
        for (int b = 0; b < len; ++b)
            reversed |= ((c >> b) & 1) << (len - 1 - b);
        codes[i] = static_cast<uint16_t>(reversed);
    }
}

// Gives a single-symbol alphabet a second symbol, so that its code is
// complete (inflaters refuse incomplete code length codes).
void AtLeastTwo(uint32_t* freq, int n, int spare) {
    int used = 0;
    for (int i = 0; i < n; ++i)
        used += freq[i] > 0;
    if (used >= 2)
        return;
    if (freq[spare] == 0)
        freq[spare] = 1;
    else
        freq[spare == 0 ? 1 : 0] = 1;
}

// Bits are gathered in a 64-bit word and stored eight bytes at a time
// without a branch (the output keeps 8 bytes of slack); the whole bytes move
// on and the rest stays in the word.
class BitWriter {
  public:
    explicit BitWriter(uint8_t* out) : m_out(out) {}
    void Put(uint32_t value, int bits) { PutWide(value, bits); }  // bits <= 16
    // Up to 56 bits at once, the first in the lowest bit: the same stream as
    // Put of each code in turn, with one store for several codes.
    void PutWide(uint64_t value, int bits) {
        m_bits |= value << m_count;  // at most 7 + 56 bits held
        m_count += bits;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(m_out, &m_bits, 8);
        } else {
            for (int b = 0; b < 8; ++b)
                m_out[b] = static_cast<uint8_t>(m_bits >> (8 * b));
        }
        const int whole = m_count >> 3;
        m_out += whole;
        m_bits >>= 8 * whole;  // whole <= 7: at most 63 bits were held
        m_count &= 7;
    }
    // Pads to a whole byte; returns the end of what was written.
    uint8_t* Finish() {
        if (m_count > 0)
            *m_out++ = static_cast<uint8_t>(m_bits);
        m_bits = 0;
        m_count = 0;
        return m_out;
    }

  private:
    uint8_t* m_out;
    uint64_t m_bits = 0;
    int m_count = 0;  // bits in m_bits, below 8 between calls
};

// Literals are counted in four tables, so that equal neighbours do not wait
// for each other's increment. Only every other group of eight is counted
// (the statistics of a picture's residuals do not change from one group to
// the next, and the code comes out within a few hundredths of a percent of
// the fully counted one): Gather doubles those counts and gives every byte
// at least one, so that any byte has a code. Single literals and runs are
// all counted.
struct Counter {
    std::array<uint32_t, kLitLenCodes> freq{};
    uint32_t literals[4][256] = {};
    uint64_t extraBits = 0;
    size_t runs = 0;
    bool skip = false;
    const LengthCode* table = LengthCodes().data();
    void Literal(uint8_t v) { ++freq[v]; }
    // Spelled out from one load: as a loop over k & 3 the compiler keeps the
    // loop and its index arithmetic, a quarter slower. Which table counts
    // which byte does not matter (they are summed), so neither does the
    // byte order.
    void Literals8(const uint8_t* p) {
        skip = !skip;
        if (!skip)
            return;
        uint64_t g;
        std::memcpy(&g, p, 8);
        ++literals[0][g & 0xff];
        ++literals[1][(g >> 8) & 0xff];
        ++literals[2][(g >> 16) & 0xff];
        ++literals[3][(g >> 24) & 0xff];
        ++literals[0][(g >> 32) & 0xff];
        ++literals[1][(g >> 40) & 0xff];
        ++literals[2][(g >> 48) & 0xff];
        ++literals[3][g >> 56];
    }
    void Gather() {
        for (int v = 0; v < 256; ++v)
            freq[static_cast<size_t>(v)] +=
                2 * (literals[0][v] + literals[1][v] + literals[2][v] + literals[3][v]) + 1;
    }
    void Run(size_t len) {
        const LengthCode& c = table[len];
        ++freq[c.symbol];
        extraBits += c.extraBits;
        ++runs;
    }
};

struct Encoder {
    Encoder(BitWriter& writer, const uint8_t* codeLengths, const uint16_t* huffmanCodes)
        : out(writer), lengths(codeLengths), codes(huffmanCodes) {
        for (int v = 0; v < 256; ++v)
            literal[v] = uint32_t{codes[v]} | uint32_t{lengths[v]} << 16;
    }
    BitWriter& out;
    const uint8_t* lengths;
    const uint16_t* codes;
    const LengthCode* table = LengthCodes().data();
    uint32_t literal[256];  // each byte's code, and its length above bit 16

    void Literal(uint8_t v) { out.Put(codes[v], lengths[v]); }
    // Four codes of at most 15 bits joined into one word, put at once when
    // they fit in 56 bits (almost always: long codes are rare), else in two.
    void Literals4(const uint8_t* p) {
        const uint32_t e0 = literal[p[0]], e1 = literal[p[1]];
        const uint32_t e2 = literal[p[2]], e3 = literal[p[3]];
        const int l0 = int(e0 >> 16), l1 = int(e1 >> 16), l2 = int(e2 >> 16), l3 = int(e3 >> 16);
        const uint64_t first = uint64_t{e0 & 0xffff} | uint64_t{e1 & 0xffff} << l0;
        const uint64_t second = uint64_t{e2 & 0xffff} | uint64_t{e3 & 0xffff} << l2;
        if (l0 + l1 + l2 + l3 <= 56) {
            out.PutWide(first | second << (l0 + l1), l0 + l1 + l2 + l3);
        } else {
            out.PutWide(first, l0 + l1);
            out.PutWide(second, l2 + l3);
        }
    }
    void Literals8(const uint8_t* p) {
        Literals4(p);
        Literals4(p + 4);
    }
    void Run(size_t len) {
        const LengthCode& c = table[len];
        out.Put(codes[c.symbol], lengths[c.symbol]);
        out.Put(c.extra, c.extraBits);
        out.Put(0, 1);  // distance code 0: distance 1, one bit long
    }
};

uint8_t* PutBigEndian32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
    return out + 4;
}

size_t StoredBlocksBytes(size_t size) {
    return size + 5 * (size / kStoredMax + 1);
}

uint8_t* PutStored(const uint8_t* data, size_t size, bool final, uint8_t* out) {
    size_t done = 0;
    do {
        const size_t len = std::min(kStoredMax, size - done);
        const bool last = final && done + len == size;
        *out++ = last ? 1 : 0;  // BFINAL, BTYPE 00, padded to the byte
        *out++ = static_cast<uint8_t>(len);
        *out++ = static_cast<uint8_t>(len >> 8);
        *out++ = static_cast<uint8_t>(~len);
        *out++ = static_cast<uint8_t>(~len >> 8);
        if (len > 0)
            std::memcpy(out, data + done, len);
        out += len;
        done += len;
    } while (done < size);
    return out;
}

// The code length sequence of the block header, run-length coded with the
// zero-run symbols 17 and 18.
struct ClToken {
    uint8_t symbol, extraBits, extra;
};

std::vector<ClToken> CodeLengthTokens(const uint8_t* seq, int n) {
    std::vector<ClToken> tokens;
    for (int i = 0; i < n;) {
        if (seq[i] != 0) {
            tokens.push_back({seq[i], 0, 0});
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < n && seq[i + run] == 0 && run < 138)
            ++run;
        if (run >= 11)
            tokens.push_back({18, 7, static_cast<uint8_t>(run - 11)});
        else if (run >= 3)
            tokens.push_back({17, 3, static_cast<uint8_t>(run - 3)});
        else
            for (int k = 0; k < run; ++k)
                tokens.push_back({0, 0, 0});
        i += run;
    }
    return tokens;
}

}  // namespace

// The longest dynamic block: the header, every byte a literal of at most
// kMaxBits bits (a run of eight bytes or more costs less), the end of
// block, and the empty stored block that ends a part.
constexpr size_t kHeaderBytesMax = (3 + 14 + 57 + 288 * 14 + 7) / 8;

size_t FastDeflateBound(size_t size) {
    const size_t dynamic = kHeaderBytesMax + (size * kMaxBits + 7) / 8 + 2 + 5;
    return std::max(StoredBlocksBytes(size) + 5, dynamic) + kSlack;
}

size_t FastDeflate(const uint8_t* data, size_t size, bool last, uint8_t* out) {
    uint8_t* const begin = out;
    Counter counter;
    Scan(data, size, counter);
    counter.Gather();
    counter.freq[kEndOfBlock] = 1;
    AtLeastTwo(counter.freq.data(), kLitLenCodes, 0);
    uint8_t lengths[kLitLenCodes];
    uint16_t codes[kLitLenCodes];
    CodeLengths(counter.freq.data(), kLitLenCodes, kMaxBits, lengths);
    CanonicalCodes(lengths, kLitLenCodes, codes);

    // The size the counts foretell (half the literals were counted): stored
    // when that is no longer. The block written may still come out longer
    // than stored; it is then replaced below.
    uint64_t dataBits = counter.extraBits + counter.runs;  // one bit per distance
    for (int s = 0; s < kLitLenCodes; ++s)
        dataBits += uint64_t{counter.freq[static_cast<size_t>(s)]} * lengths[s];
    if (dataBits + 8 * kHeaderBytesMax >= 8 * StoredBlocksBytes(size))
        return static_cast<size_t>(PutStored(data, size, last, out) - begin);

    int hlit = kLitLenCodes;
    while (hlit > 257 && lengths[hlit - 1] == 0)
        --hlit;
    // Two distance codes of one bit each (a complete code); only distance 1
    // (code 0) is used.
    uint8_t seq[kLitLenCodes + 2];
    std::memcpy(seq, lengths, static_cast<size_t>(hlit));
    seq[hlit] = 1;
    seq[hlit + 1] = 1;
    const std::vector<ClToken> tokens = CodeLengthTokens(seq, hlit + 2);
    uint32_t clFreq[19] = {};
    for (const ClToken& t : tokens)
        ++clFreq[t.symbol];
    AtLeastTwo(clFreq, 19, 0);
    uint8_t clLengths[19];
    uint16_t clCodes[19];
    CodeLengths(clFreq, 19, kMaxClBits, clLengths);
    CanonicalCodes(clLengths, 19, clCodes);
    static constexpr uint8_t kClOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && clLengths[kClOrder[hclen - 1]] == 0)
        --hclen;

    BitWriter bits(out);
    bits.Put(last ? 1 : 0, 1);  // BFINAL
    bits.Put(2, 2);             // BTYPE 10: dynamic Huffman codes
    bits.Put(static_cast<uint32_t>(hlit - 257), 5);
    bits.Put(2 - 1, 5);
    bits.Put(static_cast<uint32_t>(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k)
        bits.Put(clLengths[kClOrder[k]], 3);
    for (const ClToken& t : tokens) {
        bits.Put(clCodes[t.symbol], clLengths[t.symbol]);
        if (t.extraBits)
            bits.Put(t.extra, t.extraBits);
    }
    Encoder encoder{bits, lengths, codes};
    Scan(data, size, encoder);
    bits.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    if (!last) {
        // An empty stored block brings the part to a byte boundary.
        bits.Put(0, 3);
        out = bits.Finish();
        const uint8_t empty[4] = {0x00, 0x00, 0xFF, 0xFF};
        std::memcpy(out, empty, 4);
        out += 4;
    } else {
        out = bits.Finish();
    }
    const size_t written = static_cast<size_t>(out - begin);
    if (written > StoredBlocksBytes(size))
        return static_cast<size_t>(PutStored(data, size, last, begin) - begin);
    return written;
}

size_t FastZlibBound(size_t size) {
    // Header, the blocks, Adler-32.
    return 2 + FastDeflateBound(size) + 4;
}

size_t FastZlibCompress(const uint8_t* data, size_t size, uint8_t* out) {
    uint8_t* const begin = out;
    *out++ = kZlibHeader[0];
    *out++ = kZlibHeader[1];
    out += FastDeflate(data, size, true, out);
    return static_cast<size_t>(PutBigEndian32(out, libdeflate_adler32(1, data, size)) - begin);
}

}  // namespace pelorin
