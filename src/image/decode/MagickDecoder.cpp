// PCX, PNM (PBM, PGM, PPM), PICT and WMF through GraphicsMagick's C API.
//
// GraphicsMagick is used as a set of decoders and nothing more: the format is
// always named by the caller and never guessed from the content, so a file can
// only reach the coder it was recognised for, never a delegate or an external
// program; its own access checks refuse execution and URL fetches; width,
// height, pixel count and memory are limited to what the container accepts.
//
// The library is opened on the first picture that needs it (SharedLibrary):
// it and the codecs it stands on take a large share of the program's start-up
// otherwise. When it cannot be opened, it is named once (MissingLibrary.h)
// and these formats fail to load like files that cannot be read. Its header
// still gives the types and constants.
#include <magick/api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "ByteReader.h"
#include "DataFolder.h"
#include "Decoders.h"
#include "IplMessage.h"
#include "MagickDecode.h"
#include "MissingLibrary.h"
#include "SharedLibrary.h"

namespace pelorin::decode {
namespace {

// Every GraphicsMagick function this reader calls.
#define PELORIN_MAGICK_FUNCTIONS(X)  \
    X(InitializeMagickEx)            \
    X(MagickSetConfirmAccessHandler) \
    X(SetWarningHandler)             \
    X(SetErrorHandler)               \
    X(SetMagickResourceLimit)        \
    X(GetExceptionInfo)              \
    X(DestroyExceptionInfo)          \
    X(CloneImageInfo)                \
    X(DestroyImageInfo)              \
    X(CloneString)                   \
    X(PingBlob)                      \
    X(BlobToImage)                   \
    X(DestroyImageList)              \
    X(IsGrayImage)                   \
    X(AcquireImagePixels)            \
    X(AccessImmutableIndexes)        \
    X(DispatchImage)

// The functions, typed by their declarations in the header.
struct MagickApi {
#define PELORIN_DECLARE(function) decltype(&::function) function = nullptr;
    PELORIN_MAGICK_FUNCTIONS(PELORIN_DECLARE)
#undef PELORIN_DECLARE
};

// The library's functions once it is open and has every one of them, else
// null. Opened on the first call only, whatever the thread.
const MagickApi* LoadMagick() {
    static const MagickApi* const api = []() -> const MagickApi* {
        static const SharedLibrary library(PELORIN_GRAPHICSMAGICK_LIBRARY);
        if (!library.IsLoaded())
            ReportMissingLibrary(library, "PCX, PNM, PICT and WMF pictures");
        static MagickApi table;
        bool complete = library.IsLoaded();
#define PELORIN_RESOLVE(function) \
    complete = library.Resolve(table.function, PELORIN_SYMBOL_NAME(function)) && complete;
        PELORIN_MAGICK_FUNCTIONS(PELORIN_RESOLVE)
#undef PELORIN_RESOLVE
        return complete ? &table : nullptr;
    }();
    return api;
}

// The functions, for code that only runs once ReadInfoFor has succeeded
// (which it does only when the library is open).
const MagickApi& Gm() {
    return *LoadMagick();
}

// The coders callers may name. Anything else is refused before GraphicsMagick
// sees it: some other coders run external programs or read further files.
constexpr std::string_view kAllowedMagicks[] = {"PCX", "PNM",  "PBM", "PGM",
                                                "PPM", "PICT", "PCT", "WMF"};

bool Allowed(std::string_view magick) {
    return std::find(std::begin(kAllowedMagicks), std::end(kAllowedMagicks), magick) !=
           std::end(kAllowedMagicks);
}

// Failures come back through the exception record; nothing is printed.
void Quiet(const ExceptionType, const char*, const char*) {}

MagickPassFail ConfirmAccess(const ConfirmAccessMode mode, const char*, ExceptionInfo*) {
    // Temporary files of coders without in-memory support are fine; running
    // programs and fetching URLs are not.
    return mode == FileReadConfirmAccessMode || mode == FileWriteConfirmAccessMode ? MagickPass
                                                                                   : MagickFail;
}

// Our own configuration folder (a font map for metafile text, and an empty
// delegate list; "magick" in the data folder) is put in front of
// GraphicsMagick's, unless the user already points it somewhere. Done once,
// before GraphicsMagick starts.
void UseOwnConfiguration() {
    if (std::getenv("MAGICK_CONFIGURE_PATH"))
        return;
    if (DataFolder().empty()) {
        ipl::ShowMessage(ipl::kWarning,
                         "Pelorin's data folder (share/pelorin) is missing: metafile text is "
                         "drawn with GraphicsMagick's own font map");
        return;
    }
    setenv("MAGICK_CONFIGURE_PATH", (DataFolder() + "/magick").c_str(), 0);
}

// Opens and sets up the library on the first call; false when it cannot be
// opened.
bool InitialiseOnce() {
    const MagickApi* gm = LoadMagick();
    if (!gm)
        return false;
    static std::once_flag once;
    std::call_once(once, [gm] {
        UseOwnConfiguration();
        ExceptionInfo exception;
        gm->GetExceptionInfo(&exception);
        // No signal handlers: the host program (and the sanitizers) keep theirs.
        gm->InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        gm->DestroyExceptionInfo(&exception);
        gm->SetWarningHandler(Quiet);
        gm->SetErrorHandler(Quiet);
        gm->MagickSetConfirmAccessHandler(ConfirmAccess);
        gm->SetMagickResourceLimit(WidthResource, CStdImage::kMaxSide);
        gm->SetMagickResourceLimit(HeightResource, CStdImage::kMaxSide);
        // Every pixel ends as at most 3 bytes of the container.
        gm->SetMagickResourceLimit(PixelsResource,
                                   static_cast<magick_int64_t>(CStdImage::MemoryBudgetBytes() / 3));
        // Limits are in bytes (the enum comments name the units of the
        // command-line option, not of this call).
        constexpr magick_int64_t kGiB = magick_int64_t{1} << 30;
        gm->SetMagickResourceLimit(MemoryResource, 3 * kGiB);
        gm->SetMagickResourceLimit(MapResource, 3 * kGiB);
        gm->SetMagickResourceLimit(DiskResource, 4 * kGiB);
    });
    return true;
}

struct ImageInfoDeleter {
    void operator()(ImageInfo* p) const { Gm().DestroyImageInfo(p); }
};
struct ImageListDeleter {
    void operator()(Image* p) const { Gm().DestroyImageList(p); }
};
class Exception {
  public:
    Exception() { Gm().GetExceptionInfo(&m_info); }
    ~Exception() { Gm().DestroyExceptionInfo(&m_info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    ExceptionInfo* get() { return &m_info; }

  private:
    ExceptionInfo m_info;
};

inline uint8_t To8(Quantum q) {
    return ScaleQuantumToChar(q);
}

// Palette pictures of up to 256 colours: indices and colour map as they are.
bool ExportPalette(const Image& src, CStdImage& out, ExceptionInfo* exception) {
    if (!out.AllocUninitialised(static_cast<uint32_t>(src.columns), static_cast<uint32_t>(src.rows),
                                8))
        return false;
    std::vector<uint32_t> palette(src.colors);
    for (size_t i = 0; i < palette.size(); ++i) {
        const PixelPacket& c = src.colormap[i];
        palette[i] = (uint32_t{To8(c.red)} << 16) | (uint32_t{To8(c.green)} << 8) | To8(c.blue);
    }
    unsigned maxIndex = 0;
    for (unsigned long y = 0; y < src.rows; ++y) {
        if (!Gm().AcquireImagePixels(&src, 0, static_cast<long>(y), src.columns, 1, exception))
            return false;
        const IndexPacket* indexes = Gm().AccessImmutableIndexes(&src);
        if (!indexes)
            return false;
        uint8_t* row = out.Row(static_cast<uint32_t>(y));
        for (unsigned long x = 0; x < src.columns; ++x) {
            row[x] = static_cast<uint8_t>(indexes[x]);
            maxIndex = std::max<unsigned>(maxIndex, indexes[x]);
        }
    }
    if (maxIndex >= palette.size())
        palette.resize(maxIndex + 1u, 0);
    out.SetPalette(std::move(palette));
    return true;
}

// Grey pictures as 8-bit with the grey palette the container gives them.
bool ExportGrey(const Image& src, CStdImage& out, ExceptionInfo* exception) {
    if (!out.AllocUninitialised(static_cast<uint32_t>(src.columns), static_cast<uint32_t>(src.rows),
                                8))
        return false;
    for (unsigned long y = 0; y < src.rows; ++y)
        if (!Gm().DispatchImage(&src, 0, static_cast<long>(y), src.columns, 1, "I", CharPixel,
                                out.Row(static_cast<uint32_t>(y)), exception))
            return false;
    return true;
}

// Everything else as 24-bit. Metafiles are drawings on a transparent page:
// they are laid on white paper, as the page they describe. Raster pictures
// keep their colour bytes and lose any alpha.
bool ExportColour(const Image& src, bool onWhite, CStdImage& out, ExceptionInfo* exception) {
    if (!out.AllocUninitialised(static_cast<uint32_t>(src.columns), static_cast<uint32_t>(src.rows),
                                24))
        return false;
    std::vector<uint8_t> bgra(onWhite ? src.columns * 4 : 0);
    for (unsigned long y = 0; y < src.rows; ++y) {
        uint8_t* row = out.Row(static_cast<uint32_t>(y));
        if (!onWhite) {
            if (!Gm().DispatchImage(&src, 0, static_cast<long>(y), src.columns, 1, "BGR", CharPixel,
                                    row, exception))
                return false;
            continue;
        }
        if (!Gm().DispatchImage(&src, 0, static_cast<long>(y), src.columns, 1, "BGRA", CharPixel,
                                bgra.data(), exception))
            return false;
        for (unsigned long x = 0; x < src.columns; ++x) {
            const unsigned alpha = bgra[4 * x + 3];
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uint8_t>(
                    (bgra[4 * x + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return true;
}

}  // namespace

namespace {

std::unique_ptr<ImageInfo, ImageInfoDeleter> InfoFor(const char* magick) {
    std::unique_ptr<ImageInfo, ImageInfoDeleter> info(Gm().CloneImageInfo(nullptr));
    if (!info)
        return nullptr;
    // The format is stated, never intuited from the bytes.
    std::snprintf(info->magick, sizeof info->magick, "%s", magick);
    std::snprintf(info->filename, sizeof info->filename, "%s:", magick);
    info->affirm = MagickTrue;
    info->subimage = 0;  // the first frame only
    info->subrange = 1;
    return info;
}

// The page size GraphicsMagick would draw the metafile at, read without
// drawing it (density empty: its default of 72 dots per inch).
// The size of the first frame as the coder reads it, without its pixels
// (density: for metafiles, the drawing density; empty for the default).
bool Ping(const uint8_t* data, size_t size, const char* magick, const char* density,
          unsigned long& columns, unsigned long& rows) {
    auto ping = InfoFor(magick);
    if (!ping)
        return false;
    ping->ping = MagickTrue;
    if (density)
        Gm().CloneString(&ping->density, density);
    Exception exception;
    std::unique_ptr<Image, ImageListDeleter> page(
        Gm().PingBlob(ping.get(), data, size, exception.get()));
    if (!page || exception.get()->severity >= ErrorException || page->columns == 0 ||
        page->rows == 0)
        return false;
    columns = page->columns;
    rows = page->rows;
    return true;
}

bool PingMetafile(const uint8_t* data, size_t size, const char* density, unsigned long& columns,
                  unsigned long& rows) {
    return Ping(data, size, "WMF", density, columns, rows);
}

// A metafile is drawn at 72 dots per inch unless that would exceed the pixel
// budget or the side limit; then at the density that fits them. The page is
// measured first without drawing, and again at the chosen density, because
// each side is rounded up to whole pixels. False when it cannot be fitted.
bool ChooseMetafileDensity(const uint8_t* data, size_t size, uint64_t maxPixels, ImageInfo& info) {
    unsigned long columns = 0, rows = 0;
    if (!PingMetafile(data, size, nullptr, columns, rows))
        return false;
    const double w = double(columns), h = double(rows);
    if (w * h <= double(maxPixels) && std::max(w, h) <= CStdImage::kMaxSide)
        return true;
    // Largest scale s with (w s + 1)(h s + 1) <= budget, and w s + 1 within the side limit.
    const double budget = double(maxPixels);
    double scale =
        (-(w + h) + std::sqrt((w + h) * (w + h) + 4 * w * h * (budget - 1))) / (2 * w * h);
    scale = std::min(scale, (double(CStdImage::kMaxSide) - 1) / std::max(w, h));
    char density[64];
    std::snprintf(density, sizeof density, "%.6fx%.6f", 72.0 * scale, 72.0 * scale);
    if (!PingMetafile(data, size, density, columns, rows) || uint64_t{columns} * rows > maxPixels ||
        !WithinContainerLimits(columns, rows))
        return false;
    Gm().CloneString(&info.density, density);
    return true;
}

// The read settings for data of the given kind: null when the kind is not
// one we let GraphicsMagick read, or a metafile too large to draw within
// maxMetafilePixels. A metafile's density is the one it is drawn at.
std::unique_ptr<ImageInfo, ImageInfoDeleter> ReadInfoFor(const uint8_t* data, size_t size,
                                                         const char* magick,
                                                         uint64_t maxMetafilePixels) {
    if (!data || size == 0 || !magick || !Allowed(magick) || !InitialiseOnce())
        return nullptr;
    auto info = InfoFor(magick);
    if (info && std::string_view(magick) == "WMF" &&
        !ChooseMetafileDensity(data, size, maxMetafilePixels, *info))
        return nullptr;
    return info;
}

}  // namespace

bool DecodeWithMagickWithin(const uint8_t* data, size_t size, const char* magick,
                            uint64_t maxMetafilePixels, CStdImage& image) {
    auto info = ReadInfoFor(data, size, magick, maxMetafilePixels);
    if (!info)
        return false;
    const bool metafile = std::string_view(magick) == "WMF";

    Exception exception;
    std::unique_ptr<Image, ImageListDeleter> frames(
        Gm().BlobToImage(info.get(), data, size, exception.get()));
    if (!frames || exception.get()->severity >= ErrorException)
        return false;
    const Image& first = *frames;
    if (!WithinContainerLimits(first.columns, first.rows))
        return false;

    CStdImage decoded;
    bool ok = false;
    if (first.storage_class == PseudoClass && first.colormap && first.colors >= 1 &&
        first.colors <= 256 && !(metafile && first.matte)) {
        ok = ExportPalette(first, decoded, exception.get());
    } else if (!first.matte && Gm().IsGrayImage(&first, exception.get())) {
        ok = ExportGrey(first, decoded, exception.get());
    } else {
        ok = ExportColour(first, metafile && first.matte, decoded, exception.get());
    }
    if (!ok)
        return false;
    image = std::move(decoded);
    return true;
}

bool ReadSizeWithMagick(const uint8_t* data, size_t size, const char* magick, uint32_t& width,
                        uint32_t& height) {
    // A metafile is measured at the density it would be drawn at.
    auto info = ReadInfoFor(data, size, magick, kMaxMetafilePixels);
    if (!info)
        return false;
    unsigned long columns = 0, rows = 0;
    if (!Ping(data, size, magick, info->density, columns, rows) ||
        !WithinContainerLimits(columns, rows))
        return false;
    width = static_cast<uint32_t>(columns);
    height = static_cast<uint32_t>(rows);
    return true;
}

bool DecodeWithMagick(const uint8_t* data, size_t size, const char* magick, CStdImage& image) {
    return DecodeWithMagickWithin(data, size, magick, kMaxMetafilePixels, image);
}

bool LooksLikePict(const uint8_t* data, size_t size) {
    if (!data)
        return false;
    // The picture starts with its size (2 bytes) and frame (8 bytes), then the
    // version opcode: 0x11 0x01 (version 1) or 0x0011 0x02FF (version 2).
    // Files from disk usually carry a 512-byte application header first.
    auto versionAt = [&](size_t start) {
        const size_t v = start + 10;
        if (size < v + 4)
            return false;
        const uint8_t* p = data + v;
        if (p[0] == 0x11 && p[1] == 0x01)
            return true;
        return p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x02 && p[3] == 0xFF;
    };
    auto frameSane = [&](size_t start) {
        ByteReader r(data, size);
        r.Seek(start + 2);
        const int16_t top = static_cast<int16_t>(r.Be16());
        const int16_t left = static_cast<int16_t>(r.Be16());
        const int16_t bottom = static_cast<int16_t>(r.Be16());
        const int16_t right = static_cast<int16_t>(r.Be16());
        return r.ok() && bottom > top && right > left;
    };
    for (size_t start : {size_t{512}, size_t{0}})
        if (versionAt(start) && frameSane(start))
            return true;
    return false;
}

}  // namespace pelorin::decode
