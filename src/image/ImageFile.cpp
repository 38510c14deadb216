// Loading picture files: the file is read whole, its format is recognised from
// the first bytes (never from the name, except TGA which has no signature), and
// the matching decoder fills a temporary container that replaces the caller's
// only when decoding succeeded.
#include "ImageFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "ByteOrder.h"
#include "decode/Decoders.h"
#include "decode/FormatSniffer.h"

namespace {

// Files above this are not copied into memory but mapped: the decoder reads
// them through the page cache, so a file of several GiB costs no second copy.
constexpr uint64_t kMapFilesAbove = 256ULL << 20;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// A read-only private mapping of a whole file, unmapped on destruction.
class MappedFile {
  public:
    MappedFile(int fd, size_t size) : m_size(size) {
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
        if (m_data)
            ::madvise(const_cast<uint8_t*>(m_data), size, MADV_SEQUENTIAL);
    }
    ~MappedFile() {
        if (m_data)
            ::munmap(const_cast<uint8_t*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const uint8_t* data() const { return m_data; }

  private:
    const uint8_t* m_data = nullptr;
    size_t m_size;
};

// Reads the whole regular file at path, or for a large file hands its mapping
// to decode. False on any failure.
bool ReadWholeFile(const std::string& path, pelorin::PixelBlock& bytes, size_t& size,
                   const std::function<bool(const uint8_t*, size_t)>& decodeMapped,
                   bool& decodedMapped) {
    // Non-blocking, so that a path naming a FIFO or a device returns at once
    // instead of waiting for a writer; only regular files are read, and for
    // them the flag changes nothing.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size <= 0)
        return false;
    const size_t expected = static_cast<size_t>(st.st_size);
    if (static_cast<uint64_t>(st.st_size) > kMapFilesAbove) {
        MappedFile mapped(fd.get(), expected);
        if (mapped.data()) {
            decodedMapped = decodeMapped(mapped.data(), expected);
            return true;
        }
    }
    // A picture file is read in full once: a block of its own in whole huge
    // pages (LargeBlock.h) spares the faults of fresh heap pages.
    pelorin::PixelBlock buffer = pelorin::AllocatePixelBlock(pelorin::ReusableBlockBytes(expected));
    if (!buffer)
        return false;
    size_t done = 0;
    while (done < expected) {
        const ssize_t got = ::read(fd.get(), buffer.get() + done, expected - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // shrank while reading: decode what is there
        done += static_cast<size_t>(got);
    }
    if (done == 0)
        return false;
    bytes = std::move(buffer);
    size = done;
    return true;
}

bool Decode(const uint8_t* data, size_t size, CStdImage& out, const std::string& nameHint,
            CStdImage* reuse) {
    using namespace pelorin::decode;
    switch (SniffFormat(data, size, nameHint)) {
        case Format::Bmp:
            return DecodeBmp(data, size, out);
        case Format::Jpeg:
            return DecodeJpeg(data, size, out, reuse);
        case Format::Png:
            return DecodePng(data, size, out);
        case Format::Tiff:
            return DecodeTiff(data, size, out);
        case Format::Gif:
            return DecodeGif(data, size, out);
        case Format::Psd:
            return DecodePsd(data, size, out);
        case Format::Emf:
            return DecodeEmf(data, size, out);
        case Format::Wmf:
            return DecodeWithMagick(data, size, "WMF", out);
        case Format::Pcx:
            return DecodeWithMagick(data, size, "PCX", out);
        case Format::Pnm:
            return DecodeWithMagick(data, size, "PNM", out);
        case Format::Pict:
            return DecodeWithMagick(data, size, "PICT", out);
        case Format::Tga:
            return DecodeTga(data, size, out);
        case Format::Unknown:
            return false;
    }
    return false;
}

std::atomic<uint64_t> g_decodeCount{0};

// The size of a picture of the given format, read as its decoder reads it up
// to the pixels.
bool ReadSizeOf(pelorin::decode::Format format, const uint8_t* data, size_t size, uint32_t& w,
                uint32_t& h) {
    using namespace pelorin::decode;
    switch (format) {
        case Format::Bmp:
            return ReadBmpSize(data, size, w, h);
        case Format::Jpeg:
            return ReadJpegSize(data, size, w, h);
        case Format::Png:
            return ReadPngSize(data, size, w, h);
        case Format::Tiff:
            return ReadTiffSize(data, size, w, h);
        case Format::Gif:
            return ReadGifSize(data, size, w, h);
        case Format::Psd:
            return ReadPsdSize(data, size, w, h);
        case Format::Tga:
            return ReadTgaSize(data, size, w, h);
        case Format::Emf:
            return ReadEmfSize(data, size, w, h);
        case Format::Wmf:
            return ReadSizeWithMagick(data, size, "WMF", w, h);
        case Format::Pcx:
            return ReadSizeWithMagick(data, size, "PCX", w, h);
        case Format::Pnm:
            return ReadSizeWithMagick(data, size, "PNM", w, h);
        case Format::Pict: {
            // GraphicsMagick's PICT reader gives a page size without the
            // pixels that is not always the picture it draws: decoded whole.
            CImage decoded;
            if (!LoadImageMemory(data, size, decoded))
                return false;
            w = decoded.GetWidth();
            h = decoded.GetHeight();
            return true;
        }
        case Format::Unknown:
            return false;
    }
    return false;
}

// Formats whose size can be read from the first bytes of a file: a TGA is
// recognised partly by its end, and the metafiles and GraphicsMagick's formats
// are read from the whole file.
bool HeaderAtStart(pelorin::decode::Format format) {
    using pelorin::decode::Format;
    switch (format) {
        case Format::Bmp:
        case Format::Jpeg:
        case Format::Png:
        case Format::Tiff:
        case Format::Gif:
        case Format::Psd:
            return true;
        default:
            return false;
    }
}

// Reads up to limit bytes from the start of the regular file at path.
bool ReadFilePrefix(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                    uint64_t& fileSize) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return false;
    fileSize = static_cast<uint64_t>(st.st_size);
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(fileSize, limit)));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return done > 0;
}

// Headers are read from this much of a file first; a header that reaches
// further (a TIFF directory at the end, a long JPEG metadata block) is read
// from the whole file.
constexpr size_t kHeaderPrefixBytes = 256 * 1024;

}  // namespace

bool LoadImageFile(const std::string& path, CStdImage& image) {
    return LoadImageFile(path, image, CStdImage());
}

bool LoadImageFile(const std::string& path, CStdImage& image, CStdImage&& reuse) {
    // Too short to name a file with an extension: refused before any file
    // system access.
    if (path.size() < 4)
        return false;
    try {
        pelorin::PixelBlock bytes;
        size_t size = 0;
        bool mapped = false, decoded = false;
        auto decodeMapped = [&](const uint8_t* data, size_t length) {
            mapped = true;
            return LoadImageMemory(data, length, image, path, &reuse);
        };
        if (!ReadWholeFile(path, bytes, size, decodeMapped, decoded))
            return false;
        if (mapped)
            return decoded;
        return LoadImageMemory(bytes.get(), size, image, path, &reuse);
    } catch (...) {
        return false;
    }
}

namespace pelorin {

bool LoadImageFileSparse(const std::string& path, const SparsePlanner& planner, SparsePicture& out,
                         SparsePicture&& reuse) {
    if (path.size() < 4)
        return false;
    try {
        auto decode = [&](const uint8_t* data, size_t size) {
            if (!data || size == 0)
                return false;
            if (decode::SniffFormat(data, size, path) == decode::Format::Jpeg) {
                g_decodeCount.fetch_add(1, std::memory_order_relaxed);
                return decode::DecodeJpegSparse(data, size, planner, out, &reuse);
            }
            SparsePicture whole;
            if (!LoadImageMemory(data, size, whole.whole, path))
                return false;
            whole.width = whole.whole.GetWidth();
            whole.height = whole.whole.GetHeight();
            out = std::move(whole);
            return true;
        };
        pelorin::PixelBlock bytes;
        size_t size = 0;
        bool mapped = false, decoded = false;
        auto decodeMapped = [&](const uint8_t* data, size_t length) {
            mapped = true;
            return decode(data, length);
        };
        if (!ReadWholeFile(path, bytes, size, decodeMapped, decoded))
            return false;
        if (mapped)
            return decoded;
        return decode(bytes.get(), size);
    } catch (...) {
        return false;
    }
}

}  // namespace pelorin

bool LoadImageMemory(const uint8_t* data, size_t size, CStdImage& image,
                     const std::string& nameHint, CStdImage* reuse) {
    if (!data || size == 0)
        return false;
    g_decodeCount.fetch_add(1, std::memory_order_relaxed);
    try {
        CImage decoded;
        if (!Decode(data, size, decoded, nameHint, reuse) || decoded.IsEmpty())
            return false;
        image = std::move(decoded);
        return true;
    } catch (...) {
        return false;
    }
}

uint64_t ImageDecodeCount() {
    return g_decodeCount.load(std::memory_order_relaxed);
}

bool ReadImageMemorySize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                         const std::string& nameHint) {
    if (!data || size == 0)
        return false;
    try {
        uint32_t w = 0, h = 0;
        if (!ReadSizeOf(pelorin::decode::SniffFormat(data, size, nameHint), data, size, w, h))
            return false;
        width = w;
        height = h;
        return true;
    } catch (...) {
        return false;
    }
}

bool ReadImageFileSize(const std::string& path, uint32_t& width, uint32_t& height) {
    // The same refusal as LoadImageFile's.
    if (path.size() < 4)
        return false;
    try {
        std::vector<uint8_t> prefix;
        uint64_t fileSize = 0;
        if (!ReadFilePrefix(path, kHeaderPrefixBytes, prefix, fileSize))
            return false;
        using pelorin::decode::Format;
        const Format format = pelorin::decode::SniffFormat(prefix.data(), prefix.size(), path);
        const bool whole = prefix.size() == fileSize;
        // A signature is in the first bytes; the readers only grow stricter on
        // a shorter buffer (everything they find must lie inside it), so a
        // size read from the prefix is the whole file's.
        if (!whole && HeaderAtStart(format)) {
            uint32_t w = 0, h = 0;
            if (ReadSizeOf(format, prefix.data(), prefix.size(), w, h)) {
                width = w, height = h;
                return true;
            }
        }
        if (whole)
            return ReadImageMemorySize(prefix.data(), prefix.size(), width, height, path);
        pelorin::PixelBlock bytes;
        size_t size = 0;
        bool mapped = false, read = false;
        auto readMapped = [&](const uint8_t* data, size_t length) {
            mapped = true;
            return ReadImageMemorySize(data, length, width, height, path);
        };
        if (!ReadWholeFile(path, bytes, size, readMapped, read))
            return false;
        if (mapped)
            return read;
        return ReadImageMemorySize(bytes.get(), size, width, height, path);
    } catch (...) {
        return false;
    }
}

namespace {

// The colour table's entries of a packed DIB of a depth the container holds:
// the declared count, else what the depth implies.
uint32_t DibPaletteCount(uint32_t clrUsed, uint16_t bitCount) {
    if (clrUsed != 0)
        return clrUsed;
    return bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
}

// The rows of a packed DIB, srcStride bytes apart from pixels (bottom-up
// unless topDown), into out (allocated to their size): 1, 8 and 24 bits as
// they are, 32 bits without their fourth byte; the padding of out's rows zero.
void CopyDibRows(const uint8_t* pixels, uint64_t srcStride, bool topDown, uint16_t bitCount,
                 CImage& out) {
    const uint32_t width = out.GetWidth(), h = out.GetHeight();
    const size_t dstStride = out.GetRowStride();
    const size_t rowBytes = (size_t{width} * bitCount + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = pixels + srcStride * (topDown ? y : h - 1 - y);
        uint8_t* dst = out.Row(y);
        if (bitCount == 32) {
            for (uint32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
            const size_t used = 3 * size_t{width};
            std::memset(dst + used, 0, dstStride - used);
        } else {
            std::memcpy(dst, src, rowBytes);
            std::memset(dst + rowBytes, 0, dstStride - rowBytes);
        }
    }
}

}  // namespace

// A packed DIB: BITMAPINFOHEADER (at least 40 bytes), colour table, rows
// bottom-up with the 4-byte stride. 1, 8 and 24 bits are copied as they are,
// 32 bits lose their fourth byte.
bool CPaintlibConvert::ConvertBMIHToCStdImage(const uint8_t* bitmap, size_t size,
                                              CStdImage& image) {
    if (!bitmap || size < 40)
        return false;
    const uint32_t headerSize = pelorin::Le32(bitmap);
    const int32_t width = static_cast<int32_t>(pelorin::Le32(bitmap + 4));
    const int32_t height = static_cast<int32_t>(pelorin::Le32(bitmap + 8));
    const uint16_t bitCount = pelorin::Le16(bitmap + 14);
    const uint32_t compression = pelorin::Le32(bitmap + 16);
    const uint32_t clrUsed = pelorin::Le32(bitmap + 32);
    if (headerSize < 40 || headerSize > size)
        return false;

    if (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        // The container holds 1, 8 and 24 bits only, whatever colour count
        // a 4- or 16-bit bitmap declares.
        std::printf("Error CPaintlibConvert::ConvertBMIHToCStdImage b/p not supported\n");
        std::fflush(stdout);
        return false;
    }
    const uint32_t paletteCount = DibPaletteCount(clrUsed, bitCount);
    // Compressed or bit-field bitmaps would be copied as garbage; no decoder
    // of ours produces them.
    if (compression != 0 || paletteCount > 256)
        return false;
    // A negative height is a top-down bitmap (as webcam drivers deliver);
    // its rows are taken in order instead of being turned.
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || rows <= 0 ||
        !CStdImage::FitsMemoryBudget(static_cast<uint64_t>(width), static_cast<uint64_t>(rows),
                                     bitCount == 32 ? 24 : bitCount))
        return false;

    const uint64_t paletteBytes = uint64_t{paletteCount} * 4;
    const uint64_t srcStride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t pixelStart = uint64_t{headerSize} + paletteBytes;
    const uint64_t lastRowBytes = (static_cast<uint64_t>(width) * bitCount + 7) / 8;
    // The last row in memory may go without its padding.
    if (pixelStart + srcStride * static_cast<uint64_t>(rows - 1) + lastRowBytes > size)
        return false;

    const uint16_t depth = bitCount == 32 ? 24 : bitCount;
    CImage out;
    if (!out.AllocUninitialised(static_cast<uint32_t>(width), static_cast<uint32_t>(rows), depth))
        return false;
    std::vector<uint32_t> palette(paletteCount);
    const uint8_t* table = bitmap + headerSize;
    for (uint32_t i = 0; i < paletteCount; ++i) {
        const uint8_t* e = table + 4 * i;
        palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
    }
    out.SetPalette(std::move(palette));

    CopyDibRows(bitmap + pixelStart, srcStride, topDown, bitCount, out);
    image = std::move(out);
    return true;
}
