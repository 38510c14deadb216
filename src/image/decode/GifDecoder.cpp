// GIF through giflib: the first frame only, as an 8-bit picture whose palette
// is the frame's colour map with its own number of entries. A frame smaller
// than the logical screen sits at its offset on the background colour.
// Records after the first frame are never read, so a long animation costs no
// more than its first picture. Transparency is dropped: a transparent pixel
// shows the colour its index names.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DecodeCommon.h"
#include "Decoders.h"

namespace pelorin::decode {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(length), r->size - r->pos);
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::vector<uint32_t> PaletteOf(const ColorMapObject* map) {
    std::vector<uint32_t> palette;
    if (!map || map->ColorCount <= 0 || !map->Colors)
        return palette;
    const int count = std::min(map->ColorCount, 256);
    palette.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        palette[i] = Rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    return palette;
}

bool SkipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Reads the first frame's pixels into the canvas; rows arrive in the four
// interlace passes when the frame is interlaced.
bool ReadFrame(GifFileType* gif, CStdImage& canvas) {
    const GifImageDesc& d = gif->Image;
    const auto left = static_cast<uint32_t>(d.Left), top = static_cast<uint32_t>(d.Top);
    const auto width = static_cast<uint32_t>(d.Width), height = static_cast<uint32_t>(d.Height);
    auto readRow = [&](uint32_t y) {
        return DGifGetLine(gif, canvas.Row(top + y) + left, static_cast<int>(width)) != GIF_ERROR;
    };
    if (d.Interlace) {
        constexpr uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (uint32_t y = kStart[pass]; y < height; y += kStep[pass])
                if (!readRow(y))
                    return false;
    } else {
        for (uint32_t y = 0; y < height; ++y)
            if (!readRow(y))
                return false;
    }
    return true;
}

// Opens the file and reads up to the first frame's descriptor: the canvas
// the frame is drawn on (the logical screen, grown to hold the frame), checked
// against the container's limits and what the data can hold. Null when the
// file gives no such frame.
std::unique_ptr<GifFileType, GifCloser> OpenFirstFrame(const uint8_t* data, size_t size,
                                                       MemoryReader& reader, uint64_t& canvasWidth,
                                                       uint64_t& canvasHeight) {
    if (!data || size < 13)
        return nullptr;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif)
        return nullptr;

    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return nullptr;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif.get()))
                return nullptr;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return nullptr;  // ended without a picture
        break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return nullptr;

    const GifImageDesc& d = gif->Image;
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0)
        return nullptr;
    // The screen grows to hold a frame that overhangs it, as some writers
    // give a screen smaller than their picture.
    canvasWidth = std::max<uint64_t>(uint64_t(gif->SWidth > 0 ? gif->SWidth : 0),
                                     uint64_t(d.Left) + uint64_t(d.Width));
    canvasHeight = std::max<uint64_t>(uint64_t(gif->SHeight > 0 ? gif->SHeight : 0),
                                      uint64_t(d.Top) + uint64_t(d.Height));
    if (!WithinContainerLimits(canvasWidth, canvasHeight))
        return nullptr;
    // A promise the data cannot keep is refused before the canvas is made:
    // one LZW code yields at most 4096 pixels and takes at least 2 bits, and
    // a screen far larger than its first frame is not a picture.
    const uint64_t framePixels = uint64_t(d.Width) * uint64_t(d.Height);
    if (framePixels > uint64_t{size - reader.pos} * 4 * 4096)
        return nullptr;
    if (canvasWidth * canvasHeight > std::max<uint64_t>(framePixels * 16, 16u << 20))
        return nullptr;
    return gif;
}

}  // namespace

bool ReadGifSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    MemoryReader reader{data, size, 0};
    uint64_t w = 0, h = 0;
    if (!OpenFirstFrame(data, size, reader, w, h))
        return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

bool DecodeGif(const uint8_t* data, size_t size, CStdImage& image) {
    MemoryReader reader{data, size, 0};
    uint64_t canvasWidth = 0, canvasHeight = 0;
    std::unique_ptr<GifFileType, GifCloser> gif =
        OpenFirstFrame(data, size, reader, canvasWidth, canvasHeight);
    if (!gif)
        return false;
    const GifImageDesc& d = gif->Image;

    const bool localMap = d.ColorMap != nullptr;
    std::vector<uint32_t> palette = PaletteOf(localMap ? d.ColorMap : gif->SColorMap);
    if (palette.empty())
        palette = GreyRamp();

    CStdImage canvas;
    if (!canvas.AllocUninitialised(static_cast<uint32_t>(canvasWidth),
                                   static_cast<uint32_t>(canvasHeight), 8))
        return false;
    const bool covers = d.Left == 0 && d.Top == 0 && uint64_t(d.Width) == canvasWidth &&
                        uint64_t(d.Height) == canvasHeight;
    uint8_t background = 0;
    if (!covers) {
        // The background is a colour of the global map; with a local map it
        // is added to the frame's palette where there is room.
        const std::vector<uint32_t> global = PaletteOf(gif->SColorMap);
        const uint32_t colour = gif->SBackGroundColor < static_cast<int>(global.size())
                                    ? global[gif->SBackGroundColor]
                                    : 0;
        if (!localMap) {
            background = static_cast<uint8_t>(gif->SBackGroundColor);
        } else {
            const auto same = std::find(palette.begin(), palette.end(), colour);
            if (same != palette.end()) {
                background = static_cast<uint8_t>(same - palette.begin());
            } else if (palette.size() < 256) {
                background = static_cast<uint8_t>(palette.size());
                palette.push_back(colour);
            }
        }
    }
    for (uint32_t y = 0; y < canvas.GetHeight(); ++y) {
        std::memset(canvas.Row(y), background, canvas.GetWidth());
        std::memset(canvas.Row(y) + canvas.GetWidth(), 0,
                    canvas.GetRowStride() - canvas.GetWidth());
    }
    if (!ReadFrame(gif.get(), canvas))
        return false;
    canvas.SetPalette(std::move(palette));
    CoverUsedIndices(canvas);
    image = std::move(canvas);
    return true;
}

}  // namespace pelorin::decode
