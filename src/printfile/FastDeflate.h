#pragma once
// A zlib stream (RFC 1950 around RFC 1951 Deflate) made for pixels that went
// through a predictor: one Huffman code fitted to the data, and runs of a
// repeated byte as copies of the byte before (distance 1), without searching
// for longer matches. Predicted photographs hold almost no long matches, so
// the result is within a few percent of zlib's or libdeflate's fastest level
// at several times their speed; flat areas (margins, solid strips) shrink
// to a few bits per run. Any inflater reads it (libtiff, PDF readers, zlib).
#include <cstddef>
#include <cstdint>

namespace pelorin {

// Raw Deflate blocks of data[0, size) into out (FastDeflateBound(size)
// bytes); returns their length. With last, they end the stream; without,
// they end on a byte boundary (an empty stored block) and the next part of
// the data can follow: parts compressed side by side, one after the other,
// make one stream.
size_t FastDeflateBound(size_t size);
size_t FastDeflate(const uint8_t* data, size_t size, bool last, uint8_t* out);

// The zlib header of these streams (Deflate, 32 KB window, fastest level).
// A stream written in parts starts with it and ends with the big-endian
// Adler-32 of all the data.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

// Bytes the stream of size bytes of data may need in FastZlibCompress's out.
size_t FastZlibBound(size_t size);

// Writes the zlib stream of data[0, size) to out (FastZlibBound(size) bytes)
// and returns its length. Data that would not shrink are stored.
size_t FastZlibCompress(const uint8_t* data, size_t size, uint8_t* out);

}  // namespace pelorin
