#pragma once
// The selection over a layer's texels, kept as a picture of the texels' shape
// so that it can be shown over the layer as it is:
//   (255, 0, 255, 0)     cleared, not selected
//   (255, 0, 255, 150)   selected, shown translucent magenta
//   (255, 0, 0, 255)     contour texel found by the region selection (red)
//   (255, 255, 0, 255)   border or rejected texel of the region selection (yellow)
// What a fill changes is kept apart from the picture: the selected area (the
// region's inside and its contour, or every matching texel), never the yellow
// texels around it nor the picture's frame.
#include <array>
#include <vector>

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
    bool IsSelected(int row, int column) const {
        return m_selected[static_cast<size_t>(row) * kTexelSide + static_cast<size_t>(column)] != 0;
    }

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
    // Every texel's selection flips. Shown: selected becomes cleared and
    // cleared selected; contour and border stay as they are drawn.
    void Invert();

  private:
    void Select(int row, int column) {
        m_selected[static_cast<size_t>(row) * kTexelSide + static_cast<size_t>(column)] = 1;
    }

    TexelPicture m_mask;
    std::vector<uint8_t> m_selected;  // one flag per texel, row by row
};

// Every selected texel becomes rgba; no other changes.
void FillSelection(TexelPicture& texels, const SelectionMask& mask, const Rgba& rgba);

}  // namespace pelorin
