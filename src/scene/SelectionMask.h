#pragma once
// The selection over a layer's texels, kept as a picture of the texels' shape
// so that it can be shown over the layer as it is:
//   (255, 0, 255, 0)     cleared, not selected
//   (255, 0, 255, 150)   selected, shown translucent magenta
//   (255, 0, 0, 255)     contour texel found by the region selection (red)
//   (255, 255, 0, 255)   border or rejected texel of the region selection (yellow)
// Every texel whose alpha is not 0 counts as selected when filling.
#include <array>

#include "Texels.h"

namespace pelorin {

class SelectionMask {
  public:
    static constexpr Rgba kCleared{255, 0, 255, 0};
    static constexpr uint8_t kSelectedAlpha = 150;
    static constexpr Rgba kContour{255, 0, 0, 255};
    static constexpr Rgba kBorder{255, 255, 0, 255};
    // A contour that does not close is abandoned after this many steps.
    static constexpr int kMaxTraceSteps = 10000;

    SelectionMask();

    const TexelPicture& Picture() const { return m_mask; }
    bool IsSelected(int row, int column) const { return m_mask.At(row, column)[3] != 0; }

    void Clear();
    // Clears, then selects every texel that matches the colour.
    void SelectMatching(const TexelPicture& texels, Rgb reference,
                        const std::array<int, 3>& tolerance);
    // Clears, then outlines the connected matching area around the seed texel
    // by following its contour, and fills between the contour crossings row by
    // row. Texel rows and columns 1 to 509 can be selected; the picture's
    // border is marked yellow. A seed outside the picture draws no contour.
    void SelectRegion(const TexelPicture& texels, Rgb reference,
                      const std::array<int, 3>& tolerance, int seedColumn, int seedRow);
    // Selected becomes cleared and cleared selected; contour and border stay.
    void Invert();

  private:
    TexelPicture m_mask;
};

// Every texel under the selection (mask alpha not 0) becomes rgba.
void FillSelection(TexelPicture& texels, const SelectionMask& mask, const Rgba& rgba);

}  // namespace pelorin
