/*
 * Builds, writes and reads the 40-byte picture header, derives row stride and frame size from it,
 * and copies top-down camera frames into bottom-up padded picture rows. Fields are stored
 * little-endian at fixed offsets, so SerializeHeader and ParseHeader must keep the same layout.
 * FrameSize and MakeBmpFileHeader both rest on FramePictureOffset, so a file's size and its pixel
 * offset agree.
 */
#include "Dib.h"

#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"

namespace pelorin {

BitmapInfoHeader MakeBgr24Header(int32_t width, int32_t height) {
    BitmapInfoHeader h;
    h.headerSize = kBitmapInfoHeaderBytes;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = 24;
    h.compression = 0;
    // llabs makes a negative, top-down height count the same number of rows as a positive one.
    h.imageSize =
        static_cast<uint32_t>(DibRowStride(width, 24) * static_cast<uint64_t>(std::llabs(height)));
    return h;
}

std::array<uint8_t, kBitmapInfoHeaderBytes> SerializeHeader(const BitmapInfoHeader& h) {
    std::array<uint8_t, kBitmapInfoHeaderBytes> b{};
    StoreLe32(&b[0], h.headerSize);
    StoreLe32(&b[4], static_cast<uint32_t>(h.width));
    StoreLe32(&b[8], static_cast<uint32_t>(h.height));
    StoreLe16(&b[12], h.planes);
    StoreLe16(&b[14], h.bitCount);
    StoreLe32(&b[16], h.compression);
    StoreLe32(&b[20], h.imageSize);
    StoreLe32(&b[24], static_cast<uint32_t>(h.xPelsPerMeter));
    StoreLe32(&b[28], static_cast<uint32_t>(h.yPelsPerMeter));
    StoreLe32(&b[32], h.coloursUsed);
    StoreLe32(&b[36], h.coloursImportant);
    return b;
}

BitmapInfoHeader ParseHeader(const uint8_t* b) {
    BitmapInfoHeader h;
    h.headerSize = Le32(b);
    h.width = static_cast<int32_t>(Le32(b + 4));
    h.height = static_cast<int32_t>(Le32(b + 8));
    h.planes = Le16(b + 12);
    h.bitCount = Le16(b + 14);
    h.compression = Le32(b + 16);
    h.imageSize = Le32(b + 20);
    h.xPelsPerMeter = static_cast<int32_t>(Le32(b + 24));
    h.yPelsPerMeter = static_cast<int32_t>(Le32(b + 28));
    h.coloursUsed = Le32(b + 32);
    h.coloursImportant = Le32(b + 36);
    return h;
}

uint64_t DibRowStride(int64_t width, uint32_t bitCount) {
    const uint64_t bits = static_cast<uint64_t>(std::llabs(width)) * bitCount;
    // Rounds bits up to whole 32-bit words: width 3 at 24 bits is 72 bits, which becomes 3 words,
    // so 12 bytes per row instead of 9.
    return (bits + 31) / 32 * 4;
}

uint64_t FramePictureOffset(const BitmapInfoHeader& h) {
    // Each used colour adds a 4-byte palette entry after the header.
    const uint64_t headerBytes = h.headerSize != 0 ? h.headerSize : kBitmapInfoHeaderBytes;
    return headerBytes + 4ull * h.coloursUsed;
}

uint64_t FrameSize(const BitmapInfoHeader& h) {
    // Rows are padded to 4 bytes: without the padding a width that is not a
    // multiple of 4 gives a frame shorter than the picture it describes.
    const uint64_t image = h.imageSize != 0
                               ? h.imageSize
                               : DibRowStride(h.width, h.bitCount) *
                                     static_cast<uint64_t>(std::llabs(int64_t(h.height)));
    // A zero width, height or bit count with no image size gives 0 here rather than a header-only
    // size.
    if (image == 0)
        return 0;
    return FramePictureOffset(h) + image;
}

std::array<uint8_t, kBmpFileHeaderBytes> MakeBmpFileHeader(const BitmapInfoHeader& h) {
    std::array<uint8_t, kBmpFileHeaderBytes> b{};
    b[0] = 'B';
    b[1] = 'M';
    // Both fields count the 14 file-header bytes. The reserved bytes stay zero from the
    // value-initialised array.
    StoreLe32(&b[2], static_cast<uint32_t>(kBmpFileHeaderBytes + FrameSize(h)));
    StoreLe32(&b[10], static_cast<uint32_t>(kBmpFileHeaderBytes + FramePictureOffset(h)));
    return b;
}

}  // namespace pelorin

#include <algorithm>

#include "VideoFrame.h"

namespace pelorin {

size_t CopyFrameBottomUp(const VideoFrame& frame, uint8_t* dst, size_t dstCapacity,
                         size_t dstStride) {
    if (!frame.data || !dst || frame.height <= 0 || frame.width <= 0 || dstStride == 0)
        return 0;
    // Capping at dstStride truncates a wide source row instead of letting it run into the next
    // destination row.
    const size_t rowBytes = std::min(static_cast<size_t>(frame.width) * 3, dstStride);
    size_t written = 0;
    for (int y = 0; y < frame.height && written < dstCapacity; ++y) {
        // Destination row y reads source row height-1-y: with height 4, y=0 reads the camera's
        // bottom row 3.
        const size_t srcOffset = static_cast<size_t>(frame.height - 1 - y) * frame.stride;
        if (srcOffset >= frame.size)
            continue;  // a short buffer leaves the top rows black
        const size_t available = std::min(rowBytes, frame.size - srcOffset);
        // Only the last row can be cut by capacity. written counts padding too, so the return
        // value includes zeroed bytes.
        const size_t room = std::min(dstStride, dstCapacity - written);
        uint8_t* out = dst + written;
        const size_t copied = std::min(available, room);
        std::memcpy(out, frame.data + srcOffset, copied);
        // Zeroes the stride padding and any part of the row a short source buffer could not fill.
        if (room > copied)
            std::memset(out + copied, 0, room - copied);
        written += room;
    }
    return written;
}

}  // namespace pelorin
