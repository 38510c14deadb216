// TIFF writing for print files. Strips are compressed here over the cores,
// with the predictor and FastZlibCompress (a Deflate made for predicted
// pixels, several times faster than zlib's or libdeflate's fastest level for
// the same size), and handed to libtiff raw: libtiff's own codec would
// compress on one core only, at zlib's speed.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "FastDeflate.h"
#include "ParallelInOrder.h"
#include "PrintFileWriter.h"
#include "SrgbProfile.h"

namespace pelorin {

namespace {

constexpr size_t kStripBytes = size_t{256} << 10;  // about 256 KB of pixels a strip

void SilenceLibtiff() {
    // libtiff's default handlers print to stderr; failures are reported
    // through return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

class TiffWriter : public RowSink {
  public:
    explicit TiffWriter(std::string path) : m_path(std::move(path)) {}
    ~TiffWriter() override { Abandon(); }

    bool Begin(int width, int height, double dpi) override {
        if (m_tif || width < 1 || height < 1 || !(dpi > 0.0))
            return false;
        SilenceLibtiff();
        std::vector<char> name(m_path.begin(), m_path.end());
        const char suffix[] = ".XXXXXX";
        name.insert(name.end(), suffix, suffix + sizeof suffix);
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            return false;
        m_temp = name.data();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        m_height = height;
        m_rowBytes = static_cast<size_t>(width) * 3;
        // Worst case (incompressible) the file is the raw pixels plus a little.
        const double raw = static_cast<double>(m_rowBytes) * height;
        m_tif = TIFFFdOpen(fd, m_temp.c_str(), raw > 3.5e9 ? "w8" : "w");
        if (!m_tif) {
            ::close(fd);
            ::unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        m_stripRows = StripRowsFor(m_rowBytes, height);
        const float resolution = static_cast<float>(dpi);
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
        // The bytes are sRGB: said so for the print shop's colour management.
        const std::vector<uint8_t>& profile = SrgbIccProfile();
        if (ok && !profile.empty())
            ok = TIFFSetField(m_tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()),
                              profile.data());
        return ok;
    }

    // Each strip's rows made by the worker that compresses it, while they
    // are in its cache: no band of the picture is held. The strips are the
    // file's own, whatever bands the rows come in.
    bool TakeRows(const RowSource& rows) override {
        if (!m_tif || m_taken || !rows.produce)
            return false;
        m_taken = true;
        m_complete = CompressStrips(rows.produce);
        return m_complete;
    }

    bool Finish() override {
        if (!m_tif || !m_complete)
            return false;
        TIFF* tif = m_tif;
        m_tif = nullptr;
        const bool written = TIFFWriteDirectory(tif) != 0;
        TIFFClose(tif);  // closes the file
        if (!written || std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        m_temp.clear();
        return true;
    }

  private:
    static int StripRowsFor(size_t rowBytes, int height) {
        return static_cast<int>(std::clamp<size_t>(kStripBytes / std::max<size_t>(rowBytes, 1), 1,
                                                   static_cast<size_t>(std::max(height, 1))));
    }

    // The strips made, predicted and compressed over the cores, and written
    // in order into the file as each is ready.
    bool CompressStrips(const RowProducer& produce) {
        const size_t strips = (static_cast<size_t>(m_height) + m_stripRows - 1) / m_stripRows;
        const size_t stripBytes = static_cast<size_t>(m_stripRows) * m_rowBytes;
        const unsigned workers = InOrderWorkers(strips, stripBytes);
        const size_t window = InOrderWindow(workers);
        m_packed.resize(std::max(m_packed.size(), window));
        m_packedSize.assign(window, 0);
        // Each worker's rows and predicted rows; not cleared: produce and
        // PredictRows write every byte used.
        std::vector<std::unique_ptr<uint8_t[]>> buffers(std::max(workers, 1u));
        for (auto& b : buffers)
            b.reset(new uint8_t[2 * stripBytes]);
        return ParallelInOrder(
            strips, workers, window,
            [&](size_t s, unsigned worker, size_t slot) {
                uint8_t* const rows = buffers[worker].get();
                uint8_t* const work = rows + stripBytes;
                const int y0 = static_cast<int>(s * m_stripRows);
                const int count = std::min(m_stripRows, m_height - y0);
                const size_t length = static_cast<size_t>(count) * m_rowBytes;
                produce(y0, count, rows);
                PredictRows(rows, length, work);
                std::vector<uint8_t>& packed = m_packed[slot];
                if (packed.size() < FastZlibBound(length))
                    packed.resize(FastZlibBound(length));
                m_packedSize[slot] = FastZlibCompress(work, length, packed.data());
            },
            [&](size_t, size_t slot) {
                if (TIFFWriteRawStrip(m_tif, m_stripsOut, m_packed[slot].data(),
                                      static_cast<tmsize_t>(m_packedSize[slot])) < 0)
                    return false;
                ++m_stripsOut;
                return true;
            });
    }

    // The horizontal predictor: each sample less the same sample of the pixel
    // to its left (the first pixel of a row as it is). The buffers said apart
    // and the row length in a local: the loop then works on many bytes at once.
    void PredictRows(const uint8_t* __restrict rows, size_t bytes, uint8_t* __restrict out) const {
        const size_t rowBytes = m_rowBytes;
        for (size_t row = 0; row < bytes; row += rowBytes) {
            const uint8_t* src = rows + row;
            uint8_t* dst = out + row;
            const size_t first = std::min<size_t>(3, rowBytes);
            for (size_t i = 0; i < first; ++i)
                dst[i] = src[i];
            for (size_t i = 3; i < rowBytes; ++i)
                dst[i] = static_cast<uint8_t>(src[i] - src[i - 3]);
        }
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
    int m_height = 0, m_stripRows = 1;
    bool m_taken = false, m_complete = false;
    uint32_t m_stripsOut = 0;
    size_t m_rowBytes = 0;
    std::vector<std::vector<uint8_t>> m_packed;  // compressed strips in flight, reused
    std::vector<size_t> m_packedSize;
};

}  // namespace

std::unique_ptr<RowSink> OpenTiffWriter(const std::string& path) {
    return std::make_unique<TiffWriter>(path);
}

}  // namespace pelorin
