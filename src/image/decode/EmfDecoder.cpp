// Enhanced metafiles: libemf2svg turns the records into an SVG drawing and
// librsvg paints that on white paper at the metafile's own size (its bounds in
// device units, one unit per pixel). Both libraries are plain C (librsvg keeps
// Qt out of the image layer).
//
// Before either library sees the file, the header and the record chain are
// checked here: a damaged chain is refused rather than handed on.
//
// The libraries are opened on the first metafile (SharedLibrary): with cairo
// and what they stand on they take a noticeable share of the program's
// start-up otherwise. When one cannot be opened, it is named once
// (MissingLibrary.h) and metafiles fail to load like files that cannot be
// read. Their headers still give the types.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ByteOrder.h"
#include "ByteReader.h"
#include "Decoders.h"
#include "EmfRender.h"
#include "MissingLibrary.h"
#include "SharedLibrary.h"

extern "C" {
#include <emf2svg.h>
}

namespace pelorin::decode {
namespace {

// Every function this reader calls, with the library that has it.
#define PELORIN_EMF_FUNCTIONS(X)                         \
    X(libEmf2Svg, emf2svg)                               \
    X(libRsvg, rsvg_handle_new_from_data)                \
    X(libRsvg, rsvg_handle_get_intrinsic_size_in_pixels) \
    X(libRsvg, rsvg_handle_render_document)              \
    X(libCairo, cairo_image_surface_create)              \
    X(libCairo, cairo_image_surface_get_data)            \
    X(libCairo, cairo_image_surface_get_stride)          \
    X(libCairo, cairo_surface_status)                    \
    X(libCairo, cairo_surface_flush)                     \
    X(libCairo, cairo_surface_destroy)                   \
    X(libCairo, cairo_create)                            \
    X(libCairo, cairo_status)                            \
    X(libCairo, cairo_set_source_rgb)                    \
    X(libCairo, cairo_paint)                             \
    X(libCairo, cairo_scale)                             \
    X(libCairo, cairo_destroy)                           \
    X(libGObject, g_object_unref)                        \
    X(libGLib, g_error_free)

// The functions, typed by their declarations in the headers.
struct EmfApi {
#define PELORIN_DECLARE(library, function) decltype(&::function) function = nullptr;
    PELORIN_EMF_FUNCTIONS(PELORIN_DECLARE)
#undef PELORIN_DECLARE
};

// The functions once every library is open and has them, else null. Opened
// on the first call only, whatever the thread.
const EmfApi* LoadEmfLibraries() {
    static const EmfApi* const api = []() -> const EmfApi* {
        static const SharedLibrary libEmf2Svg(PELORIN_EMF2SVG_LIBRARY);
        static const SharedLibrary libGLib(PELORIN_GLIB_LIBRARY);
        static const SharedLibrary libGObject(PELORIN_GOBJECT_LIBRARY);
        static const SharedLibrary libCairo(PELORIN_CAIRO_LIBRARY);
        static const SharedLibrary libRsvg(PELORIN_RSVG_LIBRARY);
        for (const SharedLibrary* library :
             {&libEmf2Svg, &libGLib, &libGObject, &libCairo, &libRsvg}) {
            if (!library->IsLoaded())
                ReportMissingLibrary(*library, "EMF pictures");
        }
        static EmfApi table;
        bool complete = true;
#define PELORIN_RESOLVE(library, function) \
    complete = library.Resolve(table.function, PELORIN_SYMBOL_NAME(function)) && complete;
        PELORIN_EMF_FUNCTIONS(PELORIN_RESOLVE)
#undef PELORIN_RESOLVE
        return complete ? &table : nullptr;
    }();
    return api;
}

// The functions, for code that only runs once MeasureEmf has found the
// libraries open.
const EmfApi& Emf() {
    return *LoadEmfLibraries();
}

constexpr uint32_t kHeaderRecord = 1;
constexpr uint32_t kEndOfFileRecord = 14;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kMinHeaderSize = 88;

// A byte range inside the header record, or no range at all (offset and
// count both zero). libemf2svg reads the header's description and pixel
// format wherever their offsets point, so they are checked here.
bool RangeInHeader(uint32_t offset, uint64_t bytes, uint32_t headerSize) {
    if (offset == 0 && bytes == 0)
        return true;
    return bytes > 0 && offset >= kMinHeaderSize && offset + bytes <= headerSize;
}

// A header record with the signature and its description and pixel format
// inside it, then records whose sizes are multiples of 4 and chain exactly up
// to an end-of-file record inside the data.
bool RecordChainIntact(const uint8_t* data, size_t size) {
    if (size < kMinHeaderSize)
        return false;
    if (Le32(data) != kHeaderRecord || Le32(data + 40) != kEmfSignature)
        return false;
    const uint32_t headerSize = Le32(data + 4);
    if (headerSize > size)
        return false;
    // Description: nDescription UTF-16 characters at offDescription.
    if (!RangeInHeader(Le32(data + 64), uint64_t{Le32(data + 60)} * 2, headerSize))
        return false;
    // Pixel format: cbPixelFormat bytes at offPixelFormat, fields that exist
    // only when the header is long enough and no description starts there.
    const uint32_t descriptionOffset = Le32(data + 64);
    const bool extended = headerSize >= 100 && (descriptionOffset == 0 || descriptionOffset >= 100);
    if (extended && !RangeInHeader(Le32(data + 92), Le32(data + 88), headerSize))
        return false;
    size_t pos = 0;
    while (size - pos >= 8) {
        const uint32_t type = Le32(data + pos);
        const uint32_t length = Le32(data + pos + 4);
        if (length < 8 || length % 4 != 0 || length > size - pos)
            return false;
        if (pos == 0 && length < kMinHeaderSize)
            return false;
        if (type == kEndOfFileRecord)
            return true;
        pos += length;
    }
    return false;
}

struct SvgDeleter {
    void operator()(char* p) const { std::free(p); }
};
struct HandleDeleter {
    void operator()(RsvgHandle* p) const { Emf().g_object_unref(p); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* p) const { Emf().cairo_surface_destroy(p); }
};
struct CairoDeleter {
    void operator()(cairo_t* p) const { Emf().cairo_destroy(p); }
};
struct ErrorDeleter {
    void operator()(GError* p) const { Emf().g_error_free(p); }
};

// The SVG text of the metafile, or empty when libemf2svg refuses it.
std::unique_ptr<char, SvgDeleter> ConvertToSvg(const uint8_t* data, size_t size, size_t& length) {
    // libemf2svg takes a mutable buffer; give it a copy of the caller's bytes.
    std::vector<char> copy(data, data + size);
    // No namespace prefix: with one, libemf2svg closes some elements without
    // it (</clipPath> after <svg:clipPath>) and the SVG is not well formed.
    char nameSpace[] = "";
    generatorOptions options{};
    options.nameSpace = nameSpace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = 0;  // keep the metafile's own size
    options.imgHeight = 0;
    char* svg = nullptr;
    length = 0;
    // Pictures may be decoded on several threads at once; libemf2svg does not
    // promise to be reentrant, so its conversions take turns.
    static std::mutex converting;
    int ok = 0;
    {
        std::lock_guard<std::mutex> lock(converting);
        ok = Emf().emf2svg(copy.data(), copy.size(), &svg, &length, &options);
    }
    std::unique_ptr<char, SvgDeleter> owned(svg);
    if (!ok || !svg || length == 0)
        return nullptr;
    return owned;
}

}  // namespace

namespace {

// The drawing of a metafile and the picture size it is rendered at.
struct EmfPage {
    std::unique_ptr<RsvgHandle, HandleDeleter> handle;
    gdouble svgWidth = 0;
    gdouble svgHeight = 0;
    double scale = 1.0;
    int width = 0;
    int height = 0;
};

// Converts the records and measures the drawing, without painting it.
bool MeasureEmf(const uint8_t* data, size_t size, uint64_t maxPixels, EmfPage& page) {
    if (!data || !RecordChainIntact(data, size) || !LoadEmfLibraries())
        return false;
    size_t svgLength = 0;
    auto svg = ConvertToSvg(data, size, svgLength);
    if (!svg)
        return false;

    GError* rawError = nullptr;
    page.handle.reset(Emf().rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.get()),
                                                      svgLength, &rawError));
    std::unique_ptr<GError, ErrorDeleter> error(rawError);
    if (!page.handle)
        return false;
    gdouble& svgWidth = page.svgWidth;
    gdouble& svgHeight = page.svgHeight;
    if (!Emf().rsvg_handle_get_intrinsic_size_in_pixels(page.handle.get(), &svgWidth, &svgHeight))
        return false;
    if (!(svgWidth > 0 && svgHeight > 0 && std::isfinite(svgWidth) && std::isfinite(svgHeight)))
        return false;

    // One device unit per pixel, shrunk as a whole when the drawing would
    // exceed the limits (a metafile has no resolution of its own).
    double scale = 1.0;
    const double maxSide = std::min<double>(CStdImage::kMaxSide, kMaxEmfSide);
    scale = std::min(scale, maxSide / std::max(svgWidth, svgHeight));
    const double area = svgWidth * svgHeight * scale * scale;
    if (area > static_cast<double>(maxPixels))
        scale *= std::sqrt(maxPixels / area);
    // Whole pixels: a fractional size is rounded up at full scale, down when
    // shrunk (rounding up could break the limit just met).
    auto whole = [scale](double v) { return scale < 1.0 ? std::floor(v) : std::ceil(v); };
    const double scaledWidth = whole(svgWidth * scale);
    const double scaledHeight = whole(svgHeight * scale);
    page.scale = scale;
    page.width = static_cast<int>(std::max(1.0, scaledWidth));
    page.height = static_cast<int>(std::max(1.0, scaledHeight));
    return WithinContainerLimits(page.width, page.height) &&
           uint64_t(page.width) * page.height <= maxPixels;
}

}  // namespace

bool RenderEmf(const uint8_t* data, size_t size, uint64_t maxPixels, CStdImage& image) {
    EmfPage page;
    if (!MeasureEmf(data, size, maxPixels, page))
        return false;
    const int width = page.width;
    const int height = page.height;
    const double scale = page.scale;
    const gdouble svgWidth = page.svgWidth;
    const gdouble svgHeight = page.svgHeight;
    RsvgHandle* handle = page.handle.get();

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        Emf().cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (Emf().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    std::unique_ptr<cairo_t, CairoDeleter> cr(Emf().cairo_create(surface.get()));
    Emf().cairo_set_source_rgb(cr.get(), 1, 1, 1);
    Emf().cairo_paint(cr.get());
    Emf().cairo_scale(cr.get(), scale, scale);
    const RsvgRectangle viewport{0, 0, svgWidth, svgHeight};
    GError* renderError = nullptr;
    const bool rendered =
        Emf().rsvg_handle_render_document(handle, cr.get(), &viewport, &renderError);
    std::unique_ptr<GError, ErrorDeleter> renderErrorOwned(renderError);
    if (!rendered || Emf().cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    Emf().cairo_surface_flush(surface.get());

    CStdImage decoded;
    if (!decoded.AllocUninitialised(width, height, 24))
        return false;
    const uint8_t* pixels = Emf().cairo_image_surface_get_data(surface.get());
    const size_t stride = Emf().cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // RGB24 pixels are native 32-bit words 0x00RRGGBB.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        uint8_t* out = decoded.Row(y);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = static_cast<uint8_t>(in[x]);
            out[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
    image = std::move(decoded);
    return true;
}

bool ReadEmfSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    EmfPage page;
    if (!MeasureEmf(data, size, kMaxEmfPixels, page))
        return false;
    width = static_cast<uint32_t>(page.width);
    height = static_cast<uint32_t>(page.height);
    return true;
}

bool DecodeEmf(const uint8_t* data, size_t size, CStdImage& image) {
    return RenderEmf(data, size, kMaxEmfPixels, image);
}

}  // namespace pelorin::decode
