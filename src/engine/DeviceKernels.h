#pragma once
// The pixel kernels of the device-resolution interleave: linear taps on a
// picture side, the mix of two bytes by a tap's weight, and a 3D row reduced
// to the lines it shows. The optimised reduction (SSE2) sits beside its plain
// reference; the tests hold the two to the same bytes.
#include <cstddef>
#include <cstdint>

namespace pelorin {

// Linear sampling of a picture side of size pixels at position (0 .. 1
// across it, pixel centres at (i + 0.5) / size): pixels i0 and i1 with i1's
// weight w in 256ths; the edge pixels continue past the edges.
struct DeviceTap {
    int32_t i0 = 0, i1 = 0;
    uint32_t w = 0;
};
DeviceTap DeviceTapAt(double position, int size);

// 0x00RRGGBB written as red, green, blue.
inline void PutColour(uint8_t* p, uint32_t rgb) {
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
}

// a and b mixed by w (b's weight in 256ths), rounded.
inline uint8_t MixByte(uint8_t a, uint8_t b, uint32_t w) {
    return static_cast<uint8_t>((a * (256u - w) + b * w + 128u) >> 8);
}

// MixByte of every byte of a and b into out.
void MixBytes(const uint8_t* a, const uint8_t* b, uint32_t w, uint8_t* out, size_t bytes);

// One source row (pixels stored blue, green, red) sampled at count taps
// into count pixels of red, green, blue at dst. The first `wide` taps leave
// a byte after both their pixels in the row (the fast kernel reads four
// bytes a pixel); the others are done plainly.
void ReduceTapsRow(const DeviceTap* taps, size_t count, size_t wide, const uint8_t* src,
                   uint8_t* dst);
// The same, one byte at a time: the reference.
void ReduceTapsRowReference(const DeviceTap* taps, size_t count, const uint8_t* src, uint8_t* dst);

}  // namespace pelorin
