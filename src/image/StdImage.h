#pragma once
// The image container every 2D picture lives in: 1, 8 or 24 bits per pixel,
// row 0 at the top, 24-bit pixels stored blue, green, red and exchanged as the
// value 0x00RRGGBB. A container may be empty (no pixels).
//
// Memory layout: one block, rows top-down, each row padded to a multiple of
// 4 bytes (the DIB stride), so BMP writing and DIB conversion copy whole rows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LargeBlock.h"

struct CPoint2D {
    int x = 0;
    int y = 0;
};

class CStdImage {
  public:
    // Pictures are bounded by the memory their pixels take, not by a side:
    // a Flip print of many frames is far taller than it is wide. A larger
    // request fails like any other allocation failure (with a message that
    // names the budget) instead of exhausting memory.
    static constexpr uint64_t kMemoryBudgetBytes = uint64_t{4} << 30;  // 4 GiB
    // The budget in force: kMemoryBudgetBytes unless a program that has no use
    // for big pictures lowers it (the fuzz targets do, so that their time goes
    // to parsing instead of to clearing gigabytes a tiny file claims).
    static uint64_t MemoryBudgetBytes();
    static void SetMemoryBudgetBytes(uint64_t bytes);
    // Sides stay below this so that coordinate arithmetic in int (3 x, x + w)
    // cannot overflow; no picture within the budget comes near it.
    static constexpr uint32_t kMaxSide = uint32_t{1} << 28;
    // True when a width x height picture of this depth keeps within the budget.
    static bool FitsMemoryBudget(uint64_t width, uint64_t height, uint16_t bits = 24) {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
               ((width * bits + 31) / 32) * 4 * height <= MemoryBudgetBytes();
    }
    // "Picture of W x H pixels needs N MiB, more than the memory budget of 4096 MiB."
    static std::string BudgetMessage(uint64_t width, uint64_t height, uint16_t bits = 24);

    CStdImage() = default;
    // An allocated container with every pixel equal to fill (1, 8 or 24 bits).
    CStdImage(uint32_t width, uint32_t height, uint16_t bits, uint32_t fill = 0);
    CStdImage(const CStdImage& other);
    CStdImage& operator=(const CStdImage& other);
    CStdImage(CStdImage&&) noexcept = default;
    CStdImage& operator=(CStdImage&&) noexcept = default;
    virtual ~CStdImage() = default;

    // Allocates width x height at the given depth with every pixel = fill.
    // Returns false (container unchanged) for a bad depth or size.
    bool Alloc(uint32_t width, uint32_t height, uint16_t bits, uint32_t fill = 0);
    // Allocates without initialising the pixels: for producers that write
    // every pixel themselves (decoders, resampling). Palette is cleared.
    bool AllocUninitialised(uint32_t width, uint32_t height, uint16_t bits);
    // Takes width x height pixels at the given depth that live in the
    // caller's memory (rows StrideFor(width, bits) bytes apart), which must
    // outlive this picture or its next allocation; nothing is copied or freed.
    // A copy of the picture owns its own pixels.
    bool AttachBorrowed(uint8_t* pixels, uint32_t width, uint32_t height, uint16_t bits);
    void Empty();

    bool IsEmpty() const { return !m_pixels; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint16_t GetBits() const { return m_bits; }

    // Bytes per row including the padding to 4 bytes.
    size_t GetRowStride() const { return m_stride; }
    static size_t StrideFor(uint32_t width, uint16_t bits) {
        return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    }
    uint8_t* Row(uint32_t y) { return m_pixels.get() + y * m_stride; }
    const uint8_t* Row(uint32_t y) const { return m_pixels.get() + y * m_stride; }
    uint8_t* Data() { return m_pixels.get(); }
    const uint8_t* Data() const { return m_pixels.get(); }

    // Palette entries as 0x00RRGGBB. 1-bit and 8-bit pictures get a grey
    // palette (2 or 256 entries) on allocation; files may declare fewer.
    const std::vector<uint32_t>& GetPalette() const { return m_palette; }
    void SetPalette(std::vector<uint32_t> palette) { m_palette = std::move(palette); }

    // No bounds check: callers pass coordinates inside the picture.
    uint32_t GetPixelFast(int x, int y) const {
        const uint8_t* r = Row(static_cast<uint32_t>(y));
        switch (m_bits) {
            case 24: {
                const uint8_t* p = r + 3 * static_cast<size_t>(x);
                return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            }
            case 8:
                return r[x];
            case 1:
                return (r[x >> 3] >> (7 - (x & 7))) & 1u;
            default:
                return BadDepthGet();
        }
    }
    void SetPixelFast(int x, int y, uint32_t value) {
        uint8_t* r = Row(static_cast<uint32_t>(y));
        switch (m_bits) {
            case 24: {
                uint8_t* p = r + 3 * static_cast<size_t>(x);
                p[0] = static_cast<uint8_t>(value);
                p[1] = static_cast<uint8_t>(value >> 8);
                p[2] = static_cast<uint8_t>(value >> 16);
                return;
            }
            case 8:
                r[x] = static_cast<uint8_t>(value);
                return;
            case 1: {
                const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
                if (value)
                    r[x >> 3] |= mask;
                else
                    r[x >> 3] &= static_cast<uint8_t>(~mask);
                return;
            }
            default:
                BadDepthSet();
                return;
        }
    }

    // This becomes the rectangle [xmin, xmax) x [ymin, ymax) of source, with
    // source's depth and palette. False (this unchanged) for an empty source or
    // an illegal rectangle. source may be this container.
    bool CopySubImage(const CStdImage& source, int xmin, int ymin, int xmax, int ymax);

    // Every pixel of the straight line between the two points, both ends
    // included (Bresenham along the longer axis). Points outside are clipped.
    void DrawLine(CPoint2D from, CPoint2D to, uint32_t value);

    // "BMP" (any letter case) writes an uncompressed bottom-up BMP, "PGM" a
    // grey-level PGM; any other extension fails. The file is written to a
    // temporary name and renamed, so a failed save leaves an old file intact.
    bool Save(const std::string& path) const;
    // The BMP bytes Save writes, for callers that need them in memory.
    std::vector<uint8_t> EncodeBmp() const;

    // Pixel operations of the system (in place; false with a message on failure).
    bool CopyMixe(const CStdImage& other, float factor);
    // Shifts of any size: those beyond the picture drop it whole or wrap.
    bool CopyDisplace(int64_t dx, int64_t dy);
    bool CopyDisplaceCyclic(int64_t dx, int64_t dy);
    bool CopyRedChannel(const CStdImage& other);
    bool ApplyBias(int16_t delta);
    bool ScaleIntensity(float factor);

    bool SameContent(const CStdImage& other) const;  // size, depth, palette and pixels

  private:
    template <class Emit>
    void EmitBmp(Emit&& emit) const;
    uint32_t BadDepthGet() const;
    void BadDepthSet() const;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_bits = 0;
    size_t m_stride = 0;
    pelorin::PixelBlock m_pixels;
    std::vector<uint32_t> m_palette;
};

// The general form (1, 8 or 24 bits) is the container itself: one type, so a
// picture passes between the decoders, the operations and the engine without
// conversion.
using CImage = CStdImage;

// The 8-bit form. Its own allocation is 8-bit; the operations that fill it
// from another container take that container's depth.
class CByteImage : public CStdImage {
  public:
    CByteImage() = default;
    CByteImage(uint32_t width, uint32_t height, uint32_t fill = 0)
        : CStdImage(width, height, 8, fill) {}
};

// Kernel routines setting one byte of a 24-bit pixel (no bounds check).
inline void k_SetRedComponentFast(int x, int y, uint8_t value, CStdImage& img) {
    img.Row(static_cast<uint32_t>(y))[3 * static_cast<size_t>(x) + 2] = value;
}
inline void k_SetGreenComponentFast(int x, int y, uint8_t value, CStdImage& img) {
    img.Row(static_cast<uint32_t>(y))[3 * static_cast<size_t>(x) + 1] = value;
}
inline void k_SetBlueComponentFast(int x, int y, uint8_t value, CStdImage& img) {
    img.Row(static_cast<uint32_t>(y))[3 * static_cast<size_t>(x)] = value;
}
