#pragma once
// The view one eye sees of an interleaved picture through the lens sheet
// (LensModel.h), at any output size, fast enough to follow a slider.
//
// A frame is a resampling of the picture: along the lenses a box average,
// which does not depend on the angle, and across them the lines the lenses
// show at that angle. The viewer therefore reduces the picture along the
// lenses once per output size and keeps it; each frame then only mixes the
// lines the lenses show.
#include <cstdint>
#include <string>
#include <vector>

#include "LensModel.h"
#include "StdImage.h"

namespace pelorin {

class LensViewer {
  public:
    // The print's picture must outlive the viewer (or be given again).
    explicit LensViewer(const LensPrint& print);
    const LensPrint& Print() const { return m_print; }

    // The view at angleDeg, width x height pixels (24-bit, in the picture's
    // orientation), into out. False with the reason in Error() when the
    // settings or the angle are refused or the memory is lacking; out is then
    // left as it was.
    bool Render(const LensSettings& settings, double angleDeg, int width, int height,
                CStdImage& out);
    const std::string& Error() const { return m_error; }

  private:
    bool Reduce(int along);
    void RenderAcrossColumns(const AxisTaps& across, int along, CStdImage& out) const;
    void RenderAcrossRows(const AxisTaps& across, int along, CStdImage& out) const;

    LensPrint m_print;
    std::string m_error;
    // The picture averaged along the lenses to `m_along` samples: with
    // vertical lenses m_along rows of every column, with horizontal lenses
    // every row reduced to m_along pixels; 3 bytes a pixel, packed. One more
    // line of paper follows the picture's last (the taps' line Lines()), so
    // a lens hanging past the picture's edge is mixed as any other.
    int m_along = 0;
    std::vector<uint8_t> m_reduced;
};

// The same view computed plainly, pixel by pixel from the picture, with the
// same taps and roundings: what LensViewer is checked against. An empty
// picture when refused.
CImage RenderLensViewReference(const LensPrint& print, const LensSettings& settings,
                               double angleDeg, int width, int height);

}  // namespace pelorin
