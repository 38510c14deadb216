// TIFF writing for print files. Strips are compressed here, several at a time
// over the cores, with libdeflate (about twice zlib's speed for the same
// zlib stream), and handed to libtiff raw: libtiff's own codec would
// compress on one core only.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ParallelRows.h"
#include "PrintFileWriter.h"

namespace pelorin {

namespace {

// Strip height is this divided by the row size, clamped to at least 1 and at most the height: 4000
// pixels wide gives 12000-byte rows and 262144 / 12000 = 21 rows a strip.
constexpr size_t kStripBytes = size_t{256} << 10;  // about 256 KB of pixels a strip
// Rows are gathered until this many strips are held, and each full batch is compressed in
// parallel.
constexpr int kStripsPerBatch = 16;
// Libdeflate's fastest level.
constexpr int kDeflateLevel = 1;

void SilenceLibtiff() {
    // libtiff's default handlers print to stderr; failures are reported
    // through return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

class TiffWriter : public RowSink {
  public:
    explicit TiffWriter(std::string path) : m_path(std::move(path)) {}
    // Abandon removes the temporary file unless Finish already renamed it.
    ~TiffWriter() override { Abandon(); }

    bool Begin(int width, int height, double dpi) override {
        // Rejects a second Begin, empty sizes and a dpi that is zero, negative or NaN.
        if (m_tif || width < 1 || height < 1 || !(dpi > 0.0))
            return false;
        SilenceLibtiff();
        std::vector<char> name(m_path.begin(), m_path.end());
        const char suffix[] = ".XXXXXX";
        // sizeof counts the terminating NUL, so mkstemp gets a writable name ending in XXXXXX.
        name.insert(name.end(), suffix, suffix + sizeof suffix);
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            return false;
        m_temp = name.data();
        // The umask can only be read by setting it, so it is put back at once; mkstemp creates
        // mode 0600, and fchmod gives the usual 0666 less the umask (0644 under 022).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        m_width = width;
        m_height = height;
        m_rowBytes = static_cast<size_t>(width) * 3;
        // Worst case (incompressible) the file is the raw pixels plus a little.
        const double raw = static_cast<double>(m_rowBytes) * height;
        // Large pictures get BigTIFF: 30000 x 40000 pixels are 3.6e9 raw bytes, too close to
        // classic TIFF's 32-bit offsets.
        m_tif = TIFFFdOpen(fd, m_temp.c_str(), raw > 3.5e9 ? "w8" : "w");
        // libtiff did not take the descriptor, so it is closed and the temporary file removed
        // here.
        if (!m_tif) {
            ::close(fd);
            ::unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        m_stripRows = static_cast<int>(std::clamp<size_t>(kStripBytes / m_rowBytes, 1, height));
        const float resolution = static_cast<float>(dpi);
        // Compression and predictor only describe the strips; FlushStrips must produce exactly
        // this zlib-wrapped Deflate with horizontal differencing.
        bool ok = TIFFSetField(m_tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
                  TIFFSetField(m_tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
                  TIFFSetField(m_tif, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(m_tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
                  TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                  TIFFSetField(m_tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                  TIFFSetField(m_tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(m_stripRows)) &&
                  TIFFSetField(m_tif, TIFFTAG_XRESOLUTION, resolution) &&
                  TIFFSetField(m_tif, TIFFTAG_YRESOLUTION, resolution) &&
                  TIFFSetField(m_tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
                  TIFFSetField(m_tif, TIFFTAG_SOFTWARE, "Pelorin");
        // One batch is reserved so appending never reallocates.
        m_pending.reserve(static_cast<size_t>(m_stripRows) * kStripsPerBatch * m_rowBytes);
        return ok;
    }

    bool WriteRows(const uint8_t* rgb, int count) override {
        // Rows are counted against the height across all calls; a zero count succeeds without
        // effect.
        if (!m_tif || count < 0 || m_rowsIn + count > m_height)
            return false;
        const size_t batchBytes = static_cast<size_t>(m_stripRows) * kStripsPerBatch * m_rowBytes;
        size_t left = static_cast<size_t>(count) * m_rowBytes;
        m_rowsIn += count;
        while (left > 0) {
            // Fills the pending buffer only up to the batch boundary: with 90 of 100 rows held, 30
            // new rows flush after 10 and leave 20 pending.
            const size_t take = std::min(left, batchBytes - m_pending.size());
            m_pending.insert(m_pending.end(), rgb, rgb + take);
            rgb += take;
            left -= take;
            if (m_pending.size() == batchBytes && !FlushStrips())
                return false;
        }
        return true;
    }

    bool Finish() override {
        // Every row must have arrived; the last, possibly short, strip is flushed here.
        if (!m_tif || m_rowsIn != m_height || !FlushStrips())
            return false;
        TIFF* tif = m_tif;
        // Cleared before closing so Abandon never closes the handle a second time.
        m_tif = nullptr;
        const bool written = TIFFWriteDirectory(tif) != 0;
        TIFFClose(tif);  // closes the file
        // The target path is replaced only after the directory is written; otherwise it is left
        // untouched and the temporary file is deleted.
        if (!written || std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        m_temp.clear();
        return true;
    }

  private:
    // Predictor and Deflate on every full strip held (and the last, short one
    // at the end), then the strips in order into the file.
    bool FlushStrips() {
        const size_t stripBytes = static_cast<size_t>(m_stripRows) * m_rowBytes;
        // Rounded up, so a short final strip counts: 50 rows in 21-row strips make 3 strips, the
        // last of 8 rows.
        const size_t strips = (m_pending.size() + stripBytes - 1) / stripBytes;
        if (strips == 0)
            return true;
        std::vector<std::vector<uint8_t>> packed(strips);
        // Flags are char, not vector<bool>, so parallel workers set separate bytes.
        std::vector<char> failed(strips, 0);
        // Each lambda call handles strip indices begin to end-1 with its own compressor and
        // buffer, writing only its own packed and failed slots.
        ParallelRows(static_cast<uint32_t>(strips), stripBytes, [&](uint32_t begin, uint32_t end) {
            std::vector<uint8_t> work;
            libdeflate_compressor* deflater = libdeflate_alloc_compressor(kDeflateLevel);
            for (uint32_t s = begin; s < end; ++s) {
                const size_t offset = s * stripBytes;
                const size_t bytes = std::min(stripBytes, m_pending.size() - offset);
                // The predictor works on a copy, running right to left per row so each byte is
                // reduced by its unchanged left neighbour.
                work.assign(m_pending.begin() + static_cast<ptrdiff_t>(offset),
                            m_pending.begin() + static_cast<ptrdiff_t>(offset + bytes));
                // Horizontal predictor: each sample less its left neighbour's.
                for (size_t row = 0; row < bytes; row += m_rowBytes)
                    for (size_t i = m_rowBytes - 1; i >= 3; --i)
                        work[row + i] = static_cast<uint8_t>(work[row + i] - work[row + i - 3]);
                // Sized to libdeflate's bound so compression cannot run out of room; a missing
                // compressor leaves size 0, marking the strip failed.
                packed[s].resize(deflater ? libdeflate_zlib_compress_bound(deflater, bytes) : 0);
                const size_t size =
                    deflater ? libdeflate_zlib_compress(deflater, work.data(), bytes,
                                                        packed[s].data(), packed[s].size())
                             : 0;
                if (size == 0)
                    failed[s] = 1;
                packed[s].resize(size);
            }
            libdeflate_free_compressor(deflater);
        });
        m_pending.clear();
        // Strips are written in index order after all are compressed, continuing the strip
        // numbering across batches.
        for (size_t s = 0; s < strips; ++s) {
            // Raw writes bypass libtiff's codec, storing the bytes compressed above as they are.
            if (failed[s] || TIFFWriteRawStrip(m_tif, m_stripsOut, packed[s].data(),
                                               static_cast<tmsize_t>(packed[s].size())) < 0)
                return false;
            ++m_stripsOut;
        }
        return true;
    }

    void Abandon() {
        if (m_tif) {
            TIFFClose(m_tif);
            m_tif = nullptr;
        }
        if (!m_temp.empty()) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
        }
    }

    std::string m_path, m_temp;
    TIFF* m_tif = nullptr;
    int m_width = 0, m_height = 0, m_stripRows = 1, m_rowsIn = 0;
    // Index of the next strip in the file.
    uint32_t m_stripsOut = 0;
    size_t m_rowBytes = 0;
    // Raw rows, at most one batch.
    std::vector<uint8_t> m_pending;  // rows not yet compressed, whole strips but the last
};

}  // namespace

std::unique_ptr<RowSink> OpenTiffWriter(const std::string& path) {
    return std::make_unique<TiffWriter>(path);
}

}  // namespace pelorin
