#pragma once
// libpng reading a PNG file held in memory, with the limits every reader of
// ours applies: no side above the container's, no ancillary chunk (text,
// profiles) that makes libpng allocate more than 32 MiB, no more than 1000 of
// them. The picture decoder and the 16-bit depth-map reader both read
// through it, so a hostile file meets the same bounds in each.
//
// libpng reports errors by long-jumping to a setjmp the caller places on
// png_jmpbuf(Png()) before ReadPngInfo or any other libpng call that reads.
#include <png.h>

#include <cstddef>
#include <cstdint>

namespace pelorin::decode {

class PngMemoryRead {
  public:
    PngMemoryRead(const uint8_t* data, size_t size);
    ~PngMemoryRead();
    PngMemoryRead(const PngMemoryRead&) = delete;
    PngMemoryRead& operator=(const PngMemoryRead&) = delete;

    // False when libpng could not make its structures (out of memory).
    bool Ready() const { return m_png && m_info; }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

    // Reads the chunks up to the pixel data; errors long-jump.
    void ReadInfo();
    // True when the file is long enough to hold the rows its header announces
    // (after ReadInfo). Deflate expands at most about 1032 times, so a short
    // file claiming millions of rows is refused before they are allocated.
    bool RowsCanFit() const;

  private:
    static void ReadFromMemory(png_structp png, png_bytep out, size_t length);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

}  // namespace pelorin::decode
