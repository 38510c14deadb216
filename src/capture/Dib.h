#pragma once
// Frames as device-independent bitmaps: the 40-byte picture header that leads
// every frame, the frame size it implies, and the 14-byte BMP file header that
// turns a frame into a .bmp file.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pelorin {

// The picture header as it sits at the start of a frame (little-endian, 40 bytes).
struct BitmapInfoHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows stored bottom-up
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;  // 0 for uncompressed pictures whose size follows from the rest
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

inline constexpr size_t kBitmapInfoHeaderBytes = 40;
inline constexpr size_t kBmpFileHeaderBytes = 14;

// The header of an uncompressed bottom-up 24-bit BGR picture of that size.
BitmapInfoHeader MakeBgr24Header(int32_t width, int32_t height);

std::array<uint8_t, kBitmapInfoHeaderBytes> SerializeHeader(const BitmapInfoHeader& header);
BitmapInfoHeader ParseHeader(const uint8_t* bytes);

// Bytes of one stored row: rows are padded to a multiple of 4 bytes.
uint64_t DibRowStride(int64_t width, uint32_t bitCount);

// Bytes before the picture: the header (40 when its size field is 0) and 4 bytes
// per colour used.
uint64_t FramePictureOffset(const BitmapInfoHeader& header);

// Whole frame: picture offset plus the image-size field or, when that is 0, the
// padded rows. 0 when the header describes no picture.
uint64_t FrameSize(const BitmapInfoHeader& header);

// The 14 bytes that precede a frame in a .bmp file.
std::array<uint8_t, kBmpFileHeaderBytes> MakeBmpFileHeader(const BitmapInfoHeader& header);

}  // namespace pelorin

namespace pelorin {

struct VideoFrame;

// Copies a delivered frame (rows top-down, as cameras send them) into a DIB's
// picture bytes: rows bottom-up, each `dstStride` bytes with zeroed padding.
// Copies no more than dstCapacity bytes; returns how many were written.
size_t CopyFrameBottomUp(const VideoFrame& frame, uint8_t* dst, size_t dstCapacity,
                         size_t dstStride);

}  // namespace pelorin
