// PNG writing for print files, through libpng, into an atomic file.
#include <png.h>

#include <cmath>
#include <csetjmp>

#include "AtomicFile.h"
#include "PrintFileWriter.h"
#include "Units.h"

namespace pelorin {

namespace {

constexpr int kDeflateLevel = 3;

// This is libpng's output callback; the io pointer is the AtomicFileWriter given to
// png_set_write_fn in Begin, and any write failure shows up later through m_file.Ok().
void WriteData(png_structp png, png_bytep data, png_size_t size) {
    static_cast<AtomicFileWriter*>(png_get_io_ptr(png))->Write(data, size);
}

// There is nothing to flush, because the data reaches its place only when Finish commits the file.
void FlushData(png_structp) {}

// libpng reports errors by longjmp to the setjmp of the call that failed;
// warnings are dropped.
void OnError(png_structp png, png_const_charp) {
    // Jumps back to the setjmp in StartPng, PutRows or EndPng, which then returns false.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Each libpng call is wrapped so that no C++ object lives across a setjmp.
bool StartPng(png_structp png, png_infop info, int width, int height, double dpi) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Pixels per metre, rounded to the nearest integer: 300 dpi gives about 11811.
    const double perMetre = std::round(dpi / kMetresPerInch);
    png_set_pHYs(png, info, static_cast<png_uint_32>(perMetre), static_cast<png_uint_32>(perMetre),
                 PNG_RESOLUTION_METER);
    png_set_compression_level(png, kDeflateLevel);
    png_write_info(png, info);
    return true;
}

bool PutRows(png_structp png, const uint8_t* rgb, int count, size_t rowBytes) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int r = 0; r < count; ++r)
        png_write_row(png, rgb + static_cast<size_t>(r) * rowBytes);
    return true;
}

bool EndPng(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

class PngWriter : public RowSink {
  public:
    explicit PngWriter(const std::string& path) : m_file(path) {}
    ~PngWriter() override {
        if (m_png)
            png_destroy_write_struct(&m_png, &m_info);
    }

    bool Begin(int width, int height, double dpi) override {
        // Refuses a second Begin, a size below 1, a dpi that is not positive or is NaN, and a file
        // that is not Ok.
        if (m_png || width < 1 || height < 1 || !(dpi > 0.0) || !m_file.Ok())
            return false;
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (!m_png)
            return false;
        m_info = png_create_info_struct(m_png);
        // m_png is already set, so the destructor still frees it when this fails.
        if (!m_info)
            return false;
        png_set_write_fn(m_png, &m_file, WriteData, FlushData);
        m_height = height;
        // Each row is width RGB triples: 1000 pixels give 3000 bytes.
        m_rowBytes = static_cast<size_t>(width) * 3;
        m_started = StartPng(m_png, m_info, width, height, dpi);
        // WriteData passes no failure back to libpng, so the file's own state is checked after the
        // header is written.
        return m_started && m_file.Ok();
    }

    bool WriteRows(const uint8_t* rgb, int count) override {
        // Rows are counted before writing, so more rows than the height are refused; a count of 0
        // is accepted.
        if (!m_started || count < 0 || m_rowsIn + count > m_height)
            return false;
        m_rowsIn += count;
        return PutRows(m_png, rgb, count, m_rowBytes) && m_file.Ok();
    }

    bool Finish() override {
        // Every row must have been written; clearing m_started makes any later WriteRows or Finish
        // fail.
        if (!m_started || m_rowsIn != m_height || !EndPng(m_png, m_info))
            return false;
        m_started = false;
        return m_file.Commit();
    }

  private:
    AtomicFileWriter m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    bool m_started = false;
    int m_height = 0, m_rowsIn = 0;
    size_t m_rowBytes = 0;
};

}  // namespace

std::unique_ptr<RowSink> OpenPngWriter(const std::string& path) {
    return std::make_unique<PngWriter>(path);
}

}  // namespace pelorin
