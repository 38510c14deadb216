#pragma once
// The texel tools' work on a picture: view point to texel mapping, the brush,
// the colour match, mirror, transpose and transparency. Plain loops on the
// 512 x 512 texels.
#include <array>
#include <cstdint>

#include "Texels.h"

namespace pelorin {

// How the picture is shown flat in the image view: centred in a 512 x 512
// square, zoomed about its centre, then panned (in texels).
struct ImageViewTransform {
    float imageZoom = 1.0f;
    float imagePanX = 0.0f;
    float imagePanY = 0.0f;
};

// A texel position. row counts from the bottom; topRow = 512 - row counts
// from the top (the brush is centred on it). May lie outside the picture.
struct TexelPoint {
    int column = 0;
    int row = 0;
    int topRow = 0;
};

// (x, y): pixels from the top left corner of the 512 x 512 square centred in
// the view. column = trunc((x - 256) / zoom - panX + 256),
// topRow = trunc((y - 256) / zoom + panY + 256), row = 512 - topRow.
TexelPoint ViewPointToTexel(int x, int y, const ImageViewTransform& view);
// The texel drawn on view pixel (x, y) of that square: the one whose area
// holds the pixel's centre. column = floor((x + 0.5 - 256) / zoom - panX + 256),
// row = floor(256 - (y + 0.5 - 256) / zoom - panY); at zoom 1 without pan,
// pixel (x, y) shows texel column x, row 511 - y. The eyedropper and the
// magic wand read it.
TexelPoint TexelUnderPoint(int x, int y, const ImageViewTransform& view);

enum BrushMode : int {
    BRUSH_ERASE = 0,    // alpha 0, colour kept
    BRUSH_PAINT = 1,    // the colour, opaque
    BRUSH_MAGENTA = 2,  // (255, 0, 255, 255)
};

// A square brush of 2 x (width / 2) columns and 2 x (height / 2) rows about
// centre (so a width of 1 paints nothing), clipped to the picture. Returns
// true when a texel was in reach.
bool PaintBrush(TexelPicture& texels, const TexelPoint& centre, int width, int height, Rgb colour,
                int mode);

// A texel matches when its alpha is not 0 and each of r, g, b lies within
// [max(0, ref - tol), min(255, ref + tol)] of that channel.
bool ColourMatches(const uint8_t* texel, Rgb reference, const std::array<int, 3>& tolerance);

// The same test with its bounds worked out once, for loops over the picture.
class ColourRange {
  public:
    ColourRange(Rgb reference, const std::array<int, 3>& tolerance);
    bool Matches(const uint8_t* texel) const {
        return texel[3] != 0 && texel[0] >= m_lo[0] && texel[0] <= m_hi[0] && texel[1] >= m_lo[1] &&
               texel[1] <= m_hi[1] && texel[2] >= m_lo[2] && texel[2] <= m_hi[2];
    }

  private:
    int m_lo[3];
    int m_hi[3];
};

// Each row reversed: column c takes column 511 - c.
void MirrorTexels(TexelPicture& texels);
// Transposed: (row r, column c) takes the texel at (row c, column r).
void TransposeTexels(TexelPicture& texels);

// The transparency slider (0..99; 100 and more change nothing): the layer's
// stored transparency value trunc(v x 2.55), and the alpha trunc(255 - v x 2.55)
// every texel that is not fully transparent gets.
int TransparencyForSlider(int v);
uint8_t AlphaForSlider(int v);
// The alpha for a stored transparency value (from a scene file): the alpha of
// the slider position that stores it, else 255 - value. -1 when the value asks
// for no change (0 or below, 255 or above).
int AlphaForTransparency(int transparency);
// Every texel whose alpha is not 0 gets alpha.
void SetVisibleAlpha(TexelPicture& texels, uint8_t alpha);

}  // namespace pelorin
