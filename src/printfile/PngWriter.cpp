// PNG writing for print files, through libpng, into an atomic file. libpng
// writes the file's chunks; the image data is FilteredRowStream's zlib stream
// (rows behind the "Up" filter, compressed on every core), each of its pieces
// handed to libpng as one IDAT chunk, which any PNG reader joins back into
// the one stream. libpng's own row writing compresses on one core and tries
// five filters on every row: several times slower, for a larger file on
// interleaved prints.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <memory>

#include "FilteredStreamWriter.h"
#include "PrintFileWriter.h"
#include "SrgbProfile.h"
#include "Units.h"

namespace pelorin {

namespace {

void WriteData(png_structp png, png_bytep data, png_size_t size) {
    static_cast<AtomicFileWriter*>(png_get_io_ptr(png))->Write(data, size);
}

void FlushData(png_structp) {}

// libpng reports errors by longjmp to the setjmp of the call that failed;
// warnings are dropped.
void OnError(png_structp png, png_const_charp) {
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
    const double perMetre = std::round(dpi / kMetresPerInch);
    png_set_pHYs(png, info, static_cast<png_uint_32>(perMetre), static_cast<png_uint_32>(perMetre),
                 PNG_RESOLUTION_METER);
    // The bytes are sRGB: said so for the print shop's colour management.
    const std::vector<uint8_t>& profile = SrgbIccProfile();
    if (!profile.empty())
        png_set_iCCP(png, info, "sRGB", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                     static_cast<png_uint_32>(profile.size()));
    png_write_info(png, info);
    return true;
}

bool PutChunk(png_structp png, const char* name, const uint8_t* data, size_t size) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data, size);
    return true;
}

class PngWriter : public FilteredStreamWriter {
  public:
    explicit PngWriter(const std::string& path) : FilteredStreamWriter(path) {}
    ~PngWriter() override {
        if (m_png)
            png_destroy_write_struct(&m_png, &m_info);
    }

    bool Begin(int width, int height, double dpi) override {
        if (m_png || width < 1 || height < 1 || !(dpi > 0.0) || !m_file.Ok())
            return false;
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (!m_png)
            return false;
        m_info = png_create_info_struct(m_png);
        if (!m_info)
            return false;
        png_set_write_fn(m_png, &m_file, WriteData, FlushData);
        if (!StartPng(m_png, m_info, width, height, dpi))
            return false;
        return StartStream(width, height, [this](const uint8_t* bytes, size_t size) {
            return PutChunk(m_png, "IDAT", bytes, size) && m_file.Ok();
        });
    }

    bool Finish() override {
        if (!EndStream())
            return false;
        // The image data went in as chunks of its own: the end chunk too.
        return PutChunk(m_png, "IEND", nullptr, 0) && m_file.Commit();
    }

  private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

}  // namespace

std::unique_ptr<RowSink> OpenPngWriter(const std::string& path) {
    return std::make_unique<PngWriter>(path);
}

}  // namespace pelorin
