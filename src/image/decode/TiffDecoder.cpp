// TIFF through libtiff, from memory, first directory only.
//
// The common simple layouts are read row by row straight into the container,
// keeping what the file is: bilevel as 1-bit, 8-bit grey with a grey palette,
// palette pictures with their colour map, 8-bit RGB as 24-bit, 12-bit grey and
// RGB samples at their nearest 8-bit values. Everything else (tiles, planes,
// 16-bit samples, YCbCr, CMYK, Lab, unusual orientations) goes through
// libtiff's RGBA reader, a band of rows at a time so that no second full-size
// buffer is needed.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "DecodeCommon.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

// No single allocation libtiff makes for us may exceed this.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t{1} << 30;
// Pixels per band of the RGBA reader (16 MB of RGBA).
constexpr uint64_t kBandPixels = 4u << 20;

struct MemoryFile {
    const uint8_t* data;
    uint64_t size;
    uint64_t pos;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n <= 0 || f->pos >= f->size)
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, count);
    f->pos += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->size;
    // Offsets are unsigned here; anything that wraps is refused.
    if (off > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    f->pos = base + off;
    return f->pos;
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size;
}
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data);  // libtiff only reads through a read-only map
    *size = f->size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

struct Fields {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE;
    bool hasPhotometric = false;
};

bool IsGrey(const Fields& f) {
    return f.hasPhotometric &&
           (f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE);
}

// Nearest 8-bit value of a 16-bit one.
inline uint32_t To8(uint32_t v) {
    return (v * 255 + 32767) / 65535;
}

// The colour map as 0x00RRGGBB. Old writers stored 8-bit values in the 16-bit
// entries; when no entry exceeds 255 the values are taken as they are.
bool ReadColourMap(TIFF* tif, uint16_t bits, std::vector<uint32_t>& palette) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
        return false;
    const size_t count = size_t{1} << bits;
    bool sixteen = false;
    for (size_t i = 0; i < count && !sixteen; ++i)
        sixteen = r[i] > 255 || g[i] > 255 || b[i] > 255;
    palette.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (sixteen)
            palette[i] = Rgb(To8(r[i]), To8(g[i]), To8(b[i]));
        else
            palette[i] = Rgb(r[i], g[i], b[i]);
    }
    return true;
}

enum class Outcome { NotSimple, Failed, Done };

// Row by row for stripped, chunky, top-left files of the simple kinds.
// NotSimple when the layout is not one of them (nothing read yet).
Outcome ReadSimple(TIFF* tif, const Fields& f, CStdImage& out) {
    const bool grey = IsGrey(f) && f.samplesPerPixel == 1;
    const bool mapped =
        f.hasPhotometric && f.photometric == PHOTOMETRIC_PALETTE && f.samplesPerPixel == 1;
    const uint16_t bits = f.bitsPerSample;
    // 12-bit samples (scanners, cameras) are packed MSB first; libtiff's RGBA
    // reader does not take them, so they are unpacked here.
    const bool rgb = f.hasPhotometric && f.photometric == PHOTOMETRIC_RGB &&
                     (bits == 8 || bits == 12) && f.samplesPerPixel >= 3;
    if (bits == 12 && !(grey || rgb))
        return Outcome::NotSimple;

    uint16_t depth = 24;
    std::vector<uint32_t> palette;
    if (grey && (bits == 1 || bits == 8 || bits == 12)) {
        depth = bits == 1 ? 1 : 8;
        palette = bits == 1 ? std::vector<uint32_t>{0x000000u, 0xFFFFFFu} : GreyRamp();
    } else if (mapped && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
        depth = bits == 1 ? 1 : 8;
        if (!ReadColourMap(tif, bits, palette))
            return Outcome::Failed;
    } else if (!rgb) {
        return Outcome::NotSimple;
    }

    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const uint64_t needed = (uint64_t{f.width} * bits * f.samplesPerPixel + 7) / 8;
    if (lineSize <= 0 || static_cast<uint64_t>(lineSize) < needed)
        return Outcome::Failed;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    if (!out.AllocUninitialised(f.width, f.height, depth))
        return Outcome::Failed;
    const bool invert = f.photometric == PHOTOMETRIC_MINISWHITE;
    const size_t stride = out.GetRowStride();
    const size_t spp = f.samplesPerPixel;
    for (uint32_t y = 0; y < f.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
            return Outcome::Failed;
        uint8_t* dst = out.Row(y);
        std::memset(dst, 0, stride);
        if (bits == 12) {
            // Sample k of the row starts at bit 12 k; each becomes the
            // nearest 8-bit value. Colour samples are turned to blue, green, red.
            const size_t samples = depth == 24 ? 3 : 1;
            for (uint32_t x = 0; x < f.width; ++x) {
                for (size_t c = 0; c < samples; ++c) {
                    const uint64_t k = uint64_t{x} * spp + c;
                    const uint8_t* p = &line[static_cast<size_t>(k * 12 / 8)];
                    const uint32_t v = (k & 1) ? ((p[0] & 0x0Fu) << 8) | p[1]
                                               : (uint32_t{p[0]} << 4) | (p[1] >> 4);
                    uint32_t v8 = (v * 255 + 2047) / 4095;
                    if (invert)
                        v8 = 255 - v8;
                    dst[depth == 24 ? 3 * x + (2 - c) : x] = static_cast<uint8_t>(v8);
                }
            }
        } else if (depth == 24) {
            for (uint32_t x = 0; x < f.width; ++x) {
                const uint8_t* p = &line[spp * x];
                dst[3 * x] = p[2];
                dst[3 * x + 1] = p[1];
                dst[3 * x + 2] = p[0];
            }
        } else if (bits == 1 || bits == 8) {
            std::memcpy(dst, line.data(), static_cast<size_t>(needed));
            if (invert) {
                for (size_t i = 0; i < needed; ++i)
                    dst[i] = static_cast<uint8_t>(~dst[i]);
            }
        } else {  // 2- or 4-bit indices widened to bytes
            const unsigned perByte = 8 / bits, mask = (1u << bits) - 1;
            for (uint32_t x = 0; x < f.width; ++x) {
                const unsigned shift = 8 - bits * (x % perByte + 1);
                dst[x] = static_cast<uint8_t>((line[x / perByte] >> shift) & mask);
            }
        }
        if (depth == 1 && f.width % 8) {
            dst[needed - 1] &= static_cast<uint8_t>(0xFF00u >> (f.width % 8));
        }
    }
    out.SetPalette(std::move(palette));
    return Outcome::Done;
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

// Anything libtiff's RGBA reader understands. Grey pictures still become
// 8-bit grey; the rest 24-bit. Alpha is dropped.
bool ReadRgba(TIFF* tif, const Fields& f, CStdImage& out) {
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return false;
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageBegin(&img, tif, 1, message))
        return false;
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> guard(&img);
    img.req_orientation = ORIENTATION_TOPLEFT;
    const bool bottomUp =
        f.orientation == ORIENTATION_BOTLEFT || f.orientation == ORIENTATION_BOTRIGHT ||
        f.orientation == ORIENTATION_LEFTBOT || f.orientation == ORIENTATION_RIGHTBOT;

    // Bands of whole strips or tile rows, so that each is decoded once.
    uint32_t unit = 1;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, f.height);
    const uint64_t unitsPerBand = std::max<uint64_t>(1, kBandPixels / (uint64_t{f.width} * unit));
    const uint32_t band = static_cast<uint32_t>(std::min<uint64_t>(f.height, unitsPerBand * unit));
    if (uint64_t{band} * f.width * 4 > static_cast<uint64_t>(kMaxSingleAlloc))
        return false;
    std::vector<uint32_t> buffer(size_t{band} * f.width);

    const bool grey = IsGrey(f) && f.samplesPerPixel - (img.alpha ? 1 : 0) == 1;
    if (!out.AllocUninitialised(f.width, f.height, grey ? 8 : 24))
        return false;
    for (uint32_t row = 0; row < f.height; row += band) {
        const uint32_t count = std::min(band, f.height - row);
        // A bottom-up file is read from its end: the band for the top rows
        // of the picture is the last rows of the file, turned by libtiff.
        img.row_offset = static_cast<int>(bottomUp ? f.height - row - count : row);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, buffer.data(), f.width, count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t* src = &buffer[size_t{i} * f.width];
            uint8_t* dst = out.Row(row + i);
            std::memset(dst, 0, out.GetRowStride());
            if (grey) {
                for (uint32_t x = 0; x < f.width; ++x)
                    dst[x] = static_cast<uint8_t>(TIFFGetR(src[x]));
            } else {
                for (uint32_t x = 0; x < f.width; ++x) {
                    dst[3 * x] = static_cast<uint8_t>(TIFFGetB(src[x]));
                    dst[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(src[x]));
                    dst[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(src[x]));
                }
            }
        }
    }
    if (grey)
        out.SetPalette(GreyRamp());
    return true;
}

// Opens the file at its first directory and reads the picture's size, which
// must fit the container. Null when it cannot be read.
std::unique_ptr<TIFF, TiffCloser> OpenFirstDirectory(const uint8_t* data, size_t size,
                                                     MemoryFile& file, Fields& f) {
    if (!data || size < 8)
        return nullptr;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFClientOpenExt("memory", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options.get()));
    if (!tif)
        return nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &f.width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &f.height))
        return nullptr;
    if (!WithinContainerLimits(f.width, f.height))
        return nullptr;
    return tif;
}

}  // namespace

bool ReadTiffSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    MemoryFile file{data, size, 0};
    Fields f;
    if (!OpenFirstDirectory(data, size, file, f))
        return false;
    width = f.width;
    height = f.height;
    return true;
}

bool DecodeTiff(const uint8_t* data, size_t size, CStdImage& image) {
    MemoryFile file{data, size, 0};
    Fields f;
    std::unique_ptr<TIFF, TiffCloser> tif = OpenFirstDirectory(data, size, file, f);
    if (!tif)
        return false;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &f.bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &f.samplesPerPixel);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &f.orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &f.compression);
    f.hasPhotometric = TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &f.photometric) == 1;

    CStdImage decoded;
    const bool simple = !TIFFIsTiled(tif.get()) && f.orientation == ORIENTATION_TOPLEFT &&
                        (f.planar == PLANARCONFIG_CONTIG || f.samplesPerPixel == 1) &&
                        f.compression != COMPRESSION_OJPEG && f.compression != COMPRESSION_JPEG;
    const Outcome outcome = simple ? ReadSimple(tif.get(), f, decoded) : Outcome::NotSimple;
    if (outcome == Outcome::Failed)
        return false;
    if (outcome == Outcome::NotSimple && !ReadRgba(tif.get(), f, decoded))
        return false;
    CoverUsedIndices(decoded);
    image = std::move(decoded);
    return true;
}

}  // namespace pelorin::decode
