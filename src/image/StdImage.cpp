/*
 * Implements CStdImage: allocation checked against a process-wide memory budget, deep copies,
 * borrowed pixels, sub-rectangle copies, line drawing, BMP and PGM output, and content comparison.
 * Allocation goes through AllocUninitialised, which validates the geometry before it sets any
 * member, so a failed request leaves the container as it was. Alloc, the copy assignment and
 * CopySubImage build on it. EmitBmp produces the BMP bytes for both EncodeBmp and Save.
 */
#include "StdImage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AtomicFile.h"
#include "ByteOrder.h"
#include "IplMessage.h"
#include "LargeBlock.h"

namespace {
// This is the shared check for allocation and attachment: a depth of 1, 8 or 24, non-zero sides,
// and the budget of FitsMemoryBudget. Only a budget failure shows a message; a bad depth or a zero
// side fails silently.
bool ValidGeometry(uint32_t width, uint32_t height, uint16_t bits) {
    if (bits != 1 && bits != 8 && bits != 24)
        return false;
    if (width == 0 || height == 0)
        return false;
    if (!CStdImage::FitsMemoryBudget(width, height, bits)) {
        ipl::ShowMessage(ipl::kError, CStdImage::BudgetMessage(width, height, bits));
        return false;
    }
    return true;
}

}  // namespace

namespace {
// Read and written with relaxed ordering, because only the value itself is exchanged and no other
// data is ordered by it.
std::atomic<uint64_t> g_memoryBudgetBytes{CStdImage::kMemoryBudgetBytes};
}  // namespace

uint64_t CStdImage::MemoryBudgetBytes() {
    return g_memoryBudgetBytes.load(std::memory_order_relaxed);
}

void CStdImage::SetMemoryBudgetBytes(uint64_t bytes) {
    g_memoryBudgetBytes.store(bytes, std::memory_order_relaxed);
}

std::string CStdImage::BudgetMessage(uint64_t width, uint64_t height, uint16_t bits) {
    // Uses the same stride-times-height size as FitsMemoryBudget. For 1000 x 1000 at 24 bits that
    // is 750 four-byte words per row, 3,000,000 bytes in all, printed as 3 MiB.
    const double mib = static_cast<double>((width * bits + 31) / 32) * 4.0 *
                       static_cast<double>(height) / (1024.0 * 1024.0);
    char text[200];
    std::snprintf(text, sizeof text,
                  "Picture of %llu x %llu pixels needs %.0f MiB, more than the memory budget of "
                  "%llu MiB.",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                  mib, static_cast<unsigned long long>(MemoryBudgetBytes() >> 20));
    return text;
}

namespace {

// Grey palettes as 0x00RRGGBB: black and white at 1 bit, and a ramp at 8 bits in which entry 128
// is 0x808080. At 24 bits the palette is empty.
std::vector<uint32_t> GreyPalette(uint16_t bits) {
    std::vector<uint32_t> pal;
    if (bits == 1) {
        pal = {0x000000u, 0xFFFFFFu};
    } else if (bits == 8) {
        pal.resize(256);
        for (uint32_t i = 0; i < 256; ++i)
            pal[i] = (i << 16) | (i << 8) | i;
    }
    return pal;
}

std::string UpperExtension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of("/\\");
    // A dot before the last slash or backslash belongs to a directory, so "dir.v/file" has no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

CStdImage::CStdImage(uint32_t width, uint32_t height, uint16_t bits, uint32_t fill) {
    // Alloc's result is not checked: after a failure the members keep their defaults and the
    // object is empty.
    Alloc(width, height, bits, fill);
}

CStdImage::CStdImage(const CStdImage& other) {
    *this = other;
}

CStdImage& CStdImage::operator=(const CStdImage& other) {
    if (this == &other)
        return *this;
    if (other.IsEmpty()) {
        Empty();
        return *this;
    }
    AllocUninitialised(other.m_width, other.m_height, other.m_bits);
    // The whole block is copied, padding included.
    std::memcpy(m_pixels.get(), other.m_pixels.get(), m_stride * m_height);
    // The palette is assigned last because AllocUninitialised installs a grey one.
    m_palette = other.m_palette;
    return *this;
}

bool CStdImage::AllocUninitialised(uint32_t width, uint32_t height, uint16_t bits) {
    if (!ValidGeometry(width, height, bits))
        return false;
    const size_t stride = StrideFor(width, bits);
    pelorin::PixelBlock block = pelorin::AllocatePixelBlock(stride * height);
    if (!block)
        return false;
    // No member changes until both the validation and the allocation have succeeded.
    m_pixels = std::move(block);
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_stride = stride;
    // 1-bit and 8-bit containers get the grey palette and 24-bit ones an empty one.
    m_palette = GreyPalette(bits);
    return true;
}

bool CStdImage::AttachBorrowed(uint8_t* pixels, uint32_t width, uint32_t height, uint16_t bits) {
    if (!pixels || !ValidGeometry(width, height, bits))
        return false;
    m_pixels = pelorin::BorrowPixelBlock(pixels);
    m_width = width;
    m_height = height;
    m_bits = bits;
    // The stride is computed here, not passed in, so the caller's rows must lie exactly
    // StrideFor(width, bits) bytes apart.
    m_stride = StrideFor(width, bits);
    m_palette = GreyPalette(bits);
    return true;
}

bool CStdImage::Alloc(uint32_t width, uint32_t height, uint16_t bits, uint32_t fill) {
    if (!AllocUninitialised(width, height, bits))
        return false;
    // Zeroing also clears the row padding and the unused low bits of 1-bit rows.
    std::memset(m_pixels.get(), 0, m_stride * m_height);
    // A zero fill is complete after the memset. Any other fill goes pixel by pixel: 8 bits keep
    // its low byte, and 1 bit sets the pixel for any non-zero value.
    if (fill != 0) {
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x)
                SetPixelFast(int(x), int(y), fill);
    }
    return true;
}

void CStdImage::Empty() {
    m_pixels.reset();
    m_width = m_height = 0;
    m_bits = 0;
    m_stride = 0;
    m_palette.clear();
}

uint32_t CStdImage::BadDepthGet() const {
    ipl::ShowMessage(ipl::kError,
                     "CImage::GetPixelFast() Only implemented for 1,8 and 24 bit per pixels");
    return 0;
}

void CStdImage::BadDepthSet() const {
    ipl::ShowMessage(ipl::kError,
                     "CImage::SetPixelFast() Only implemented for 1,8 and 24 bit per pixels");
}

bool CStdImage::CopySubImage(const CStdImage& source, int xmin, int ymin, int xmax, int ymax) {
    if (source.IsEmpty()) {
        ipl::k_ShowMessage(ipl::kError, "k_CopySubImage() Source image is empty - doing nothing");
        return false;
    }
    // The sides are compared as int64_t, so an unsigned side is never converted to a negative int.
    if (xmin >= xmax || ymin >= ymax || xmin < 0 || ymin < 0 ||
        xmax > static_cast<int64_t>(source.m_width) ||
        ymax > static_cast<int64_t>(source.m_height)) {
        ipl::k_ShowMessage(ipl::kError, "k_CopySubImage() Illegal clipping rectangel");
        return false;
    }
    // Building into out and moving it in last lets source be this container, since every read
    // finishes before the pixels are replaced.
    CStdImage out;
    const uint32_t w = static_cast<uint32_t>(xmax - xmin);
    const uint32_t h = static_cast<uint32_t>(ymax - ymin);
    if (!out.AllocUninitialised(w, h, source.m_bits))
        return false;
    // A 1-bit row cannot be copied bytewise when xmin is not a multiple of 8, so the row is
    // cleared and its pixels are set one by one.
    if (source.m_bits == 1) {
        for (uint32_t y = 0; y < h; ++y) {
            std::memset(out.Row(y), 0, out.m_stride);
            for (uint32_t x = 0; x < w; ++x)
                out.SetPixelFast(int(x), int(y), source.GetPixelFast(xmin + int(x), ymin + int(y)));
        }
    } else {
        const size_t bpp = source.m_bits / 8;
        // For 5 pixels at 24 bits, 15 bytes are copied and the single padding byte of the 16-byte
        // stride is zeroed.
        const size_t bytes = w * bpp;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* dst = out.Row(y);
            std::memcpy(dst, source.Row(ymin + y) + xmin * bpp, bytes);
            std::memset(dst + bytes, 0, out.m_stride - bytes);
        }
    }
    // This replaces the grey palette that AllocUninitialised installed.
    out.m_palette = source.m_palette;
    *this = std::move(out);
    return true;
}

void CStdImage::DrawLine(CPoint2D from, CPoint2D to, uint32_t value) {
    if (IsEmpty())
        return;
    int x0 = from.x, y0 = from.y;
    const int x1 = to.x, y1 = to.y;
    // This is Bresenham with a doubled error term: the longer axis steps every time, the shorter
    // one when err is positive. From (0,0) to (4,2) it plots (0,0), (1,0), (2,1), (3,1) and (4,2).
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Each point is clipped on its own, so a line that is partly outside still draws its inside
    // part.
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < int(m_width) && y < int(m_height))
            SetPixelFast(x, y, value);
    };
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            plot(x0, y0);
            if (err > 0) {
                y0 += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x0 += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            plot(x0, y0);
            if (err > 0) {
                x0 += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y0 += sy;
        }
    }
}

// Writes the BMP in pieces through emit(data, size): header, palette, then
// the rows bottom-up, each padded with zero bytes to a multiple of 4.
template <class Emit>
void CStdImage::EmitBmp(Emit&& emit) const {
    // A 24-bit BMP carries no palette. The pixel data begins after the 14-byte file header, the
    // 40-byte info header and 4 bytes per colour, which gives 1078 for a 256-entry palette.
    const uint32_t colours = static_cast<uint32_t>(m_bits == 24 ? 0 : m_palette.size());
    const uint32_t offset = 54 + 4 * colours;
    const uint32_t imageSize = static_cast<uint32_t>(m_stride * m_height);
    std::vector<uint8_t> head;
    head.reserve(offset);
    head.push_back('B');
    head.push_back('M');
    pelorin::AppendLe32(head, offset + imageSize);
    pelorin::AppendLe32(head, 0);
    pelorin::AppendLe32(head, offset);
    pelorin::AppendLe32(head, 40);
    pelorin::AppendLe32(head, m_width);
    // A positive height marks the rows as stored bottom-up.
    pelorin::AppendLe32(head, m_height);
    pelorin::AppendLe16(head, 1);
    pelorin::AppendLe16(head, m_bits);
    // Compression 0 means none; the two resolution fields that follow are zero, and the used and
    // important colour counts both equal the palette count.
    pelorin::AppendLe32(head, 0);
    pelorin::AppendLe32(head, imageSize);
    pelorin::AppendLe32(head, 0);
    pelorin::AppendLe32(head, 0);
    pelorin::AppendLe32(head, colours);
    pelorin::AppendLe32(head, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint32_t c = m_palette[i];
        head.push_back(static_cast<uint8_t>(c));
        head.push_back(static_cast<uint8_t>(c >> 8));
        head.push_back(static_cast<uint8_t>(c >> 16));
        head.push_back(0);
    }
    emit(head.data(), head.size());
    // A producer may leave the row padding (and the unused low bits of a
    // 1-bit row) uninitialised, so every row goes out through a clean copy.
    const size_t used = (static_cast<size_t>(m_width) * m_bits + 7) / 8;
    // For a 1-bit row of width 10, used is 2 bytes and keep is 0xC0, which keeps the two real
    // pixels of the second byte and clears the six unused bits.
    const uint8_t keep =
        (m_bits == 1 && (m_width & 7)) ? static_cast<uint8_t>(0xFF << (8 - (m_width & 7))) : 0xFF;
    // The bytes past used are zero here and are never overwritten, so each row's padding goes out
    // as zeros.
    std::vector<uint8_t> row(m_stride, 0);
    // Counts y from m_height - 1 down to 0 without the unsigned wrap that a y >= 0 test would hit.
    for (uint32_t y = m_height; y-- > 0;) {
        std::memcpy(row.data(), Row(y), used);
        row[used - 1] &= keep;
        emit(row.data(), row.size());
    }
}

std::vector<uint8_t> CStdImage::EncodeBmp() const {
    std::vector<uint8_t> out;
    if (IsEmpty())
        return out;
    // Reserves at least the size EmitBmp produces, so the inserts need not reallocate.
    out.reserve(54 + 4 * m_palette.size() + m_stride * m_height);
    EmitBmp([&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

bool CStdImage::Save(const std::string& path) const {
    if (IsEmpty()) {
        ipl::k_ShowMessage(ipl::kError, "k_Save() No image - cannot save");
        return false;
    }
    const std::string ext = UpperExtension(path);
    // Only the extension chooses the format, and UpperExtension makes the test case-insensitive.
    if (ext != "BMP" && ext != "PGM") {
        ipl::k_ShowMessage(ipl::kError, "k_Save() Unknown file type");
        return false;
    }
    pelorin::AtomicFileWriter file(path);
    if (!file.Ok())
        return false;
    if (ext == "BMP") {
        EmitBmp([&](const uint8_t* p, size_t n) { file.Write(p, n); });
    } else {
        const std::string header =
            "P5\n" + std::to_string(m_width) + " " + std::to_string(m_height) + "\n255\n";
        file.Write(header.data(), header.size());
        std::vector<uint8_t> grey(m_width);
        for (uint32_t y = 0; y < m_height; ++y) {
            for (uint32_t x = 0; x < m_width; ++x) {
                const uint32_t v = GetPixelFast(int(x), int(y));
                const uint32_t rgb =
                    m_bits == 24 ? v : (v < m_palette.size() ? m_palette[v] : v * 255u);
                // Luma of the colour, as a grey writer would store it.
                const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
                // Integer luma with weights of 299, 587 and 114 per thousand, rounded by adding
                // 500: pure red 255 gives 76.
                grey[x] = static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
            }
            file.Write(grey.data(), grey.size());
        }
    }
    return file.Commit();
}

bool CStdImage::SameContent(const CStdImage& other) const {
    // Two empty containers both have zero sides and depth, so they pass this test and compare
    // equal below.
    if (m_width != other.m_width || m_height != other.m_height || m_bits != other.m_bits)
        return false;
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty();
    if (m_palette != other.m_palette)
        return false;
    // Only bytes that hold pixels are compared, so row padding is ignored. 1-bit rows go pixel by
    // pixel, which also skips the unused low bits of the last byte.
    const size_t used = (static_cast<size_t>(m_width) * m_bits + 7) / 8;
    for (uint32_t y = 0; y < m_height; ++y) {
        if (m_bits == 1) {
            for (uint32_t x = 0; x < m_width; ++x)
                if (GetPixelFast(int(x), int(y)) != other.GetPixelFast(int(x), int(y)))
                    return false;
        } else if (std::memcmp(Row(y), other.Row(y), used) != 0) {
            return false;
        }
    }
    return true;
}
