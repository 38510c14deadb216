// Test fixtures written by the formats' own libraries.
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <cstring>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstdio>

#include "LoadTestSupport.h"

namespace pelorin::test {
namespace {

// Owns one libjpeg compressor that writes into a memory buffer; the constructor arms it, and the
// destructor releases both the compressor and that buffer on every exit path.
struct JpegOut {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // libjpeg allocates this and grows it as it writes; `size` holds how many bytes are valid.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    JpegOut() {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        // The destination keeps the addresses of `buffer` and `size`, so a JpegOut must not be
        // copied or moved once built.
        jpeg_mem_dest(&cinfo, &buffer, &size);
    }
    // Call this only after every scanline is written, since the finish step flushes the last data
    // into `buffer`.
    Bytes Finish() {
        jpeg_finish_compress(&cinfo);
        Bytes out(buffer, buffer + size);
        return out;
    }
    ~JpegOut() {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

}  // namespace

// Compresses packed RGB rows of `p` top to bottom; `progressive` switches the default single scan
// to a multi-scan progression.
Bytes EncodeJpeg(const Rgb8& p, int quality, bool progressive) {
    JpegOut j;
    j.cinfo.image_width = p.width;
    j.cinfo.image_height = p.height;
    j.cinfo.input_components = 3;
    j.cinfo.in_color_space = JCS_RGB;
    // The input colour space is set before the defaults are applied, because the defaults are
    // chosen from it.
    jpeg_set_defaults(&j.cinfo);
    jpeg_set_quality(&j.cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&j.cinfo);
    jpeg_start_compress(&j.cinfo, TRUE);
    while (j.cinfo.next_scanline < p.height) {
        // Row y starts at byte y * width * 3; widening to size_t first keeps large pictures from
        // overflowing 32-bit arithmetic.
        JSAMPROW row = const_cast<uint8_t*>(&p.rgb[size_t{j.cinfo.next_scanline} * p.width * 3]);
        jpeg_write_scanlines(&j.cinfo, &row, 1);
    }
    return j.Finish();
}

// Writes the first byte of each RGB triple as a one-channel scanline, so the red channel becomes
// grey.
Bytes EncodeJpegGrey(const Rgb8& p) {
    JpegOut j;
    j.cinfo.image_width = p.width;
    j.cinfo.image_height = p.height;
    j.cinfo.input_components = 1;
    j.cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&j.cinfo);
    jpeg_start_compress(&j.cinfo, TRUE);
    std::vector<uint8_t> row(p.width);
    while (j.cinfo.next_scanline < p.height) {
        for (uint32_t x = 0; x < p.width; ++x)
            row[x] = p.rgb[(size_t{j.cinfo.next_scanline} * p.width + x) * 3];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&j.cinfo, &r, 1);
    }
    return j.Finish();
}

// Every pixel holds the same four CMYK bytes, so one row is built once and written for all h rows.
Bytes EncodeJpegCmyk(uint32_t w, uint32_t h, const uint8_t cmyk[4]) {
    JpegOut j;
    j.cinfo.image_width = w;
    j.cinfo.image_height = h;
    j.cinfo.input_components = 4;
    j.cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&j.cinfo);
    jpeg_set_quality(&j.cinfo, 100, TRUE);
    jpeg_set_colorspace(&j.cinfo, JCS_YCCK);  // writes the Adobe marker
    jpeg_start_compress(&j.cinfo, TRUE);
    std::vector<uint8_t> row(size_t{w} * 4);
    for (uint32_t x = 0; x < w; ++x)
        std::memcpy(&row[4 * x], cmyk, 4);
    while (j.cinfo.next_scanline < h) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&j.cinfo, &r, 1);
    }
    return j.Finish();
}

// Streams the PNG straight into `out` through a write callback; `samples` holds width * channels
// values per row.
Bytes EncodePng(uint32_t w, uint32_t h, const PngLayout& layout,
                const std::vector<uint16_t>& samples) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    // The flush callback is null because the bytes already sit in memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // Each palette entry is 0x00RRGGBB, and its bytes are split off by shifting.
    for (uint32_t c : layout.palette)
        pal.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!pal.empty())
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
    png_write_info(png, info);
    // The channel count comes from the header just written, so colour type 3 counts 1 and type 2
    // counts 3.
    const int channels = png_get_channels(png, info);
    const size_t perRow = size_t{w} * channels;
    // Rows start zeroed because depths below 8 OR their samples into shared bytes.
    std::vector<Bytes> rows(h, Bytes(png_get_rowbytes(png, info), 0));
    for (uint32_t y = 0; y < h; ++y)
        for (size_t i = 0; i < perRow; ++i) {
            const uint16_t v = samples[y * perRow + i];
            if (layout.bitDepth == 16) {
                rows[y][2 * i] = uint8_t(v >> 8);
                rows[y][2 * i + 1] = uint8_t(v);
            } else if (layout.bitDepth == 8) {
                rows[y][i] = uint8_t(v);
            } else {
                // Packs samples from the high bits down; at depth 2, per is 4, and sample i = 5
                // lands in byte 1 with shift 8 - 2 * (1 + 1) = 4.
                const int per = 8 / layout.bitDepth;
                const int shift = 8 - layout.bitDepth * (int(i % per) + 1);
                rows[y][i / per] |= uint8_t(v << shift);
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libtiff writes a file, so the picture goes to a fixed scratch path, is closed, and is read back
// as bytes; each call overwrites the previous fixture.
Bytes EncodeTiff(uint32_t w, uint32_t h, const TiffLayout& s, const std::vector<Bytes>& rows) {
    const std::string path = (ScratchDir() / "fixture.tif").string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        throw std::runtime_error("TIFFOpen");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bitsPerSample);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, s.orientation);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    // A fourth sample is declared as unassociated alpha.
    if (s.samplesPerPixel == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!s.colourMap.empty()) {
        // `colourMap` holds the red, green and blue tables one after another, each a third of its
        // length.
        const size_t n = s.colourMap.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, &s.colourMap[0], &s.colourMap[n], &s.colourMap[2 * n]);
    }
    if (s.tiled) {
        const uint32_t tw = 16, th = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(t, TIFFTAG_TILELENGTH, th);
        // Tiles are copied pixel by pixel in whole bytes, so the tiled path only handles depths
        // that fill whole bytes.
        const size_t bpp = size_t{s.bitsPerSample} * s.samplesPerPixel / 8;  // whole bytes only
        Bytes tile(size_t(TIFFTileSize(t)), 0);
        for (uint32_t ty = 0; ty < h; ty += th)
            for (uint32_t tx = 0; tx < w; tx += tw) {
                // Tiles at the right and bottom edges are only partly covered; for w = 20, the
                // tile at tx = 16 copies x = 0 to 3 and leaves the rest zero.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < th && ty + y < h; ++y)
                    for (uint32_t x = 0; x < tw && tx + x < w; ++x)
                        std::memcpy(&tile[(y * tw + x) * bpp], &rows[ty + y][(tx + x) * bpp], bpp);
                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7u);
        for (uint32_t y = 0; y < h; ++y) {
            // A copy is passed because the scanline call takes a non-const buffer.
            Bytes row = rows[y];
            TIFFWriteScanline(t, row.data(), y, 0);
        }
    }
    TIFFClose(t);
    return ReadBytes(path);
}

// Collects GIF output in `out` through a write callback that appends each chunk and reports all n
// bytes written.
Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalMap,
                int background, const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    // An empty colour list gives a null map, so a frame without local colours uses the global map.
    auto makeMap = [](const std::vector<uint32_t>& colours) -> ColorMapObject* {
        if (colours.empty())
            return nullptr;
        std::vector<GifColorType> c;
        for (uint32_t v : colours)
            c.push_back({GifByteType(v >> 16), GifByteType(v >> 8), GifByteType(v)});
        return GifMakeMapObject(int(c.size()), c.data());
    };
    ColorMapObject* global = makeMap(globalMap);
    // `true` asks the encoder for the GIF89 version.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, background, global);
    for (const GifFrame& f : frames) {
        ColorMapObject* local = makeMap(f.localMap);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
        auto row = [&](int y) {
            EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * f.width]), f.width);
        };
        if (f.interlaced) {
            // The encoder takes lines in the order they are stored, so interlaced frames are fed
            // in the four passes: every 8th row from 0, every 8th from 4, every 4th from 2, then
            // every 2nd from 1.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    row(y);
        } else {
            for (int y = 0; y < f.height; ++y)
                row(y);
        }
        // Each frame's local map is freed after its lines are written.
        GifFreeMapObject(local);
    }
    // The file is closed before the global map is freed, and `out` then holds the whole stream.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

}  // namespace pelorin::test
