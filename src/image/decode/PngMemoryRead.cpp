/*
 * Wraps libpng's read structures around a PNG held in memory, setting size and chunk limits at
 * construction and feeding libpng through a static callback that advances a cursor over the
 * buffer. Callers check Ready, call ReadInfo under their setjmp, then RowsCanFit before allocating
 * rows.
 */
#include "PngMemoryRead.h"

#include <cstring>

#include "StdImage.h"

namespace pelorin::decode {
namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 32u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

[[noreturn]] void OnError(png_structp png, png_const_charp) {
    // libpng requires the error handler not to return, so it jumps to the caller's setjmp.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

PngMemoryRead::PngMemoryRead(const uint8_t* data, size_t size) : m_data(data), m_size(size) {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!m_png)
        return;
    m_info = png_create_info_struct(m_png);
    // Set explicitly rather than left to libpng's build defaults, which a
    // library built otherwise may leave unbounded.
    png_set_user_limits(m_png, CStdImage::kMaxSide, CStdImage::kMaxSide);
    png_set_chunk_malloc_max(m_png, kMaxChunkBytes);
    png_set_chunk_cache_max(m_png, kMaxCachedChunks);
    png_set_read_fn(m_png, this, ReadFromMemory);
}

PngMemoryRead::~PngMemoryRead() {
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

void PngMemoryRead::ReadInfo() {
    png_read_info(m_png, m_info);
}

bool PngMemoryRead::RowsCanFit() const {
    const uint64_t width = png_get_image_width(m_png, m_info);
    const uint64_t height = png_get_image_height(m_png, m_info);
    const uint64_t bitsPerPixel =
        uint64_t{png_get_bit_depth(m_png, m_info)} * png_get_channels(m_png, m_info);
    // Each row is a filter byte plus its packed bits; width 3 at 16-bit RGB gives 1 + 144/8 = 19
    // bytes.
    const uint64_t rawBytes = height * (1 + (width * bitsPerPixel + 7) / 8);
    // 1100 leaves a margin over deflate's largest expansion.
    return rawBytes <= uint64_t{m_size} * 1100;
}

void PngMemoryRead::ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* read = static_cast<PngMemoryRead*>(png_get_io_ptr(png));
    // m_pos never passes m_size, so this cannot underflow; png_error long-jumps, so the copy below
    // is skipped.
    if (length > read->m_size - read->m_pos)
        png_error(png, "truncated");
    std::memcpy(out, read->m_data + read->m_pos, length);
    read->m_pos += length;
}

}  // namespace pelorin::decode
