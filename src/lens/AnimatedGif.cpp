#include "AnimatedGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "AtomicFile.h"

namespace pelorin {

namespace {

// About this many pixels of all the frames together choose the palette.
constexpr size_t kPaletteSamples = 1 << 20;

struct Palette {
    std::array<GifColorType, 256> colours{};
    int size = 256;  // entries written
    int used = 0;    // entries the quantiser filled
};

// Median cut over an even sample of every frame's pixels.
bool ChoosePalette(const std::vector<CImage>& frames, Palette& palette) {
    const size_t pixels = frames.size() * frames[0].GetWidth() * size_t{frames[0].GetHeight()};
    const size_t stride = std::max<size_t>(1, pixels / kPaletteSamples);
    std::vector<GifByteType> red, green, blue;
    red.reserve(pixels / stride + frames.size());
    green.reserve(red.capacity());
    blue.reserve(red.capacity());
    size_t index = 0;
    for (const CImage& frame : frames) {
        for (uint32_t y = 0; y < frame.GetHeight(); ++y) {
            const uint8_t* row = frame.Row(y);
            for (uint32_t x = 0; x < frame.GetWidth(); ++x, ++index) {
                if (index % stride != 0)
                    continue;
                blue.push_back(row[3 * x]);
                green.push_back(row[3 * x + 1]);
                red.push_back(row[3 * x + 2]);
            }
        }
    }
    std::vector<GifByteType> mapped(red.size());
    palette.used = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(red.size()), 1, &palette.used, red.data(),
                          green.data(), blue.data(), mapped.data(),
                          palette.colours.data()) != GIF_OK)
        return false;
    palette.used = std::clamp(palette.used, 1, 256);
    return true;
}

// Nearest palette entry of every 5-bit colour cell, found the first time a
// cell is met.
class ColourLookup {
  public:
    explicit ColourLookup(const Palette& palette) : m_palette(palette) { m_cell.fill(-1); }
    GifByteType Index(uint8_t b, uint8_t g, uint8_t r) {
        const int key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        if (m_cell[key] < 0)
            m_cell[key] = Nearest((r & 0xF8) | 4, (g & 0xF8) | 4, (b & 0xF8) | 4);
        return static_cast<GifByteType>(m_cell[key]);
    }

  private:
    int Nearest(int r, int g, int b) const {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < m_palette.used; ++i) {
            const GifColorType& c = m_palette.colours[i];
            const int dr = c.Red - r, dg = c.Green - g, db = c.Blue - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    const Palette& m_palette;
    std::array<int16_t, 1 << 15> m_cell{};
};

// A 4 x 4 ordered dither, added to every channel before the palette is
// looked up: a smooth shade that falls between two palette colours becomes an
// even, fine mix of both instead of a flat band with a step. The offset
// depends only on the pixel's place, so a still part of the picture gets the
// same indices in every frame and does not flicker as the sweep plays. The
// offsets span about one palette step of a photograph (a 256-colour palette
// over its shades); colours far from every other entry, as solid areas are,
// keep their own.
constexpr int kDitherSpan = 16;
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int DitherOffset(int x, int y) {
    return (2 * kBayer4[y & 3][x & 3] - 15) * kDitherSpan / 30;
}

uint8_t Dithered(uint8_t value, int offset) {
    return static_cast<uint8_t>(std::clamp(value + offset, 0, 255));
}

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

bool WriteLoopExtension(GifFileType* gif) {
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    static const GifByteType kForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, kForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool WriteFrame(GifFileType* gif, const CImage& frame, int delay, ColourLookup& lookup,
                std::vector<GifByteType>& line) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
        return false;
    const int width = static_cast<int>(frame.GetWidth());
    if (EGifPutImageDesc(gif, 0, 0, width, static_cast<int>(frame.GetHeight()), false, nullptr) !=
        GIF_OK)
        return false;
    for (uint32_t y = 0; y < frame.GetHeight(); ++y) {
        const uint8_t* row = frame.Row(y);
        const int yi = static_cast<int>(y);
        for (int x = 0; x < width; ++x) {
            // Each channel its own place in the pattern, so that shades
            // changing in several channels are mixed in all of them.
            line[x] = lookup.Index(Dithered(row[3 * x], DitherOffset(x + 1, yi + 2)),
                                   Dithered(row[3 * x + 1], DitherOffset(x + 2, yi + 1)),
                                   Dithered(row[3 * x + 2], DitherOffset(x, yi)));
        }
        if (EGifPutLine(gif, line.data(), width) != GIF_OK)
            return false;
    }
    return true;
}

bool FramesFit(const std::vector<CImage>& frames, std::string& error) {
    if (frames.empty()) {
        error = "Aucune image à enregistrer.";
        return false;
    }
    const uint32_t w = frames[0].GetWidth(), h = frames[0].GetHeight();
    for (const CImage& f : frames) {
        if (f.IsEmpty() || f.GetBits() != 24 || f.GetWidth() != w || f.GetHeight() != h ||
            w > 65535 || h > 65535) {
            error = "Les images de l'animation doivent être de même taille.";
            return false;
        }
    }
    return true;
}

}  // namespace

bool EncodeAnimatedGif(const std::vector<CImage>& frames, int delayCentiseconds,
                       std::vector<uint8_t>& bytes, std::string& error) {
    if (!FramesFit(frames, error))
        return false;
    Palette palette;
    if (!ChoosePalette(frames, palette)) {
        error = "La palette de l'animation n'a pas pu être calculée.";
        return false;
    }
    bytes.clear();
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, AppendBytes, &code));
    ColorMapObject* map = gif ? GifMakeMapObject(palette.size, palette.colours.data()) : nullptr;
    const int width = static_cast<int>(frames[0].GetWidth());
    bool ok = map != nullptr;
    if (ok) {
        EGifSetGifVersion(gif.get(), true);
        ok = EGifPutScreenDesc(gif.get(), width, static_cast<int>(frames[0].GetHeight()), 8, 0,
                               map) == GIF_OK;
    }
    GifFreeMapObject(map);  // the screen description keeps its own copy
    ok = ok && WriteLoopExtension(gif.get());
    ColourLookup lookup(palette);
    std::vector<GifByteType> line(width);
    const int delay = std::clamp(delayCentiseconds, 0, 65535);
    for (size_t i = 0; ok && i < frames.size(); ++i)
        ok = WriteFrame(gif.get(), frames[i], delay, lookup, line);
    if (ok) {
        ok = EGifCloseFile(gif.release(), &code) == GIF_OK;
    }
    if (!ok) {
        error = "L'animation n'a pas pu être codée.";
        bytes.clear();
    }
    return ok;
}

bool WriteAnimatedGif(const std::string& path, const std::vector<CImage>& frames,
                      int delayCentiseconds, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!EncodeAnimatedGif(frames, delayCentiseconds, bytes, error))
        return false;
    if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
        error = "Unable to create file";
        return false;
    }
    return true;
}

}  // namespace pelorin
