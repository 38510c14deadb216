#include "DeviceKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin {

DeviceTap DeviceTapAt(double position, int size) {
    DeviceTap t;
    if (size <= 1)
        return t;
    const double s = position * size - 0.5;
    if (!(s > 0.0))
        return t;
    if (s >= size - 1) {
        t.i0 = t.i1 = size - 1;
        return t;
    }
    t.i0 = static_cast<int32_t>(s);
    t.w = static_cast<uint32_t>(std::lround((s - t.i0) * 256.0));
    if (t.w == 256) {
        ++t.i0;
        t.w = 0;
    }
    t.i1 = std::min(t.i0 + 1, size - 1);
    return t;
}

void MixBytes(const uint8_t* a, const uint8_t* b, uint32_t w, uint8_t* out, size_t bytes) {
    // MixByte on every byte, in 16 bits: a (256 - w) + b w + 128 is at most 65408.
    const uint16_t wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256u - w);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128u) >> 8);
}

void ReduceTapsRowReference(const DeviceTap* taps, size_t count, const uint8_t* src, uint8_t* dst) {
    for (size_t k = 0; k < count; ++k, dst += 3) {
        const DeviceTap t = taps[k];
        const uint8_t* a = src + 3 * static_cast<size_t>(t.i0);
        const uint8_t* b = src + 3 * static_cast<size_t>(t.i1);
        dst[0] = MixByte(a[2], b[2], t.w);  // stored red, green, blue
        dst[1] = MixByte(a[1], b[1], t.w);
        dst[2] = MixByte(a[0], b[0], t.w);
    }
}

void ReduceTapsRow(const DeviceTap* taps, size_t count, size_t wide, const uint8_t* src,
                   uint8_t* dst) {
    size_t k = 0;
#if defined(__SSE2__)
    // Two lines at a time in 16-bit lanes: each pixel read as four bytes
    // (the first `wide` taps leave a byte after their pixels), mixed as
    // MixByte does, its first and third bytes swapped, and stored as four
    // bytes whose last the next line overwrites; the row's last line goes
    // plainly below, so no store passes the row's end.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const size_t pairs = count == 0 ? 0 : std::min(wide, count - 1) & ~size_t{1};
    auto load = [src, zero](int32_t i0, int32_t i1) {
        uint32_t p0, p1;
        std::memcpy(&p0, src + 3 * static_cast<size_t>(i0), 4);
        std::memcpy(&p1, src + 3 * static_cast<size_t>(i1), 4);
        return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(p0 | uint64_t{p1} << 32)),
                                 zero);
    };
    for (; k < pairs; k += 2, dst += 6) {
        const DeviceTap t0 = taps[k], t1 = taps[k + 1];
        const __m128i a = load(t0.i0, t1.i0), b = load(t0.i1, t1.i1);
        const short w0 = static_cast<short>(t0.w), w1 = static_cast<short>(t1.w);
        const __m128i wb = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
        const __m128i wa = _mm_sub_epi16(_mm_set1_epi16(256), wb);
        __m128i m =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), half);
        m = _mm_srli_epi16(m, 8);
        m = _mm_shufflelo_epi16(m, _MM_SHUFFLE(3, 0, 1, 2));
        m = _mm_shufflehi_epi16(m, _MM_SHUFFLE(3, 0, 1, 2));
        const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(m, m)));
        const uint32_t p0 = static_cast<uint32_t>(both), p1 = static_cast<uint32_t>(both >> 32);
        std::memcpy(dst, &p0, 4);
        std::memcpy(dst + 3, &p1, 4);
    }
#else
    (void)wide;
#endif
    ReduceTapsRowReference(taps + k, count - k, src, dst);
}

}  // namespace pelorin
