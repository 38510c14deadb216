#pragma once
// The pixel work of the interleave: the coloured alignment strip in the margin
// and the distribution of one view's strip into the lens blocks. Each comes in
// a fast form (row pointers, a precomputed line map) and a plain reference
// form written pixel by pixel; both give the same bytes.
//
// Lines are columns in 3D (lenses run vertically) and rows in Flip.
#include <vector>

#include "StdImage.h"

namespace pelorin {

// Where the lines of one view land in the output.
struct LensLayout {
    int viewCount = 0;  // N
    int n = 0;          // lines per view per lens
    int nL = 0;         // lenses
    int marginPx = 0;   // margin lines before the first lens block
    bool flip = false;
};

// Colours of the alignment strip: the first half of the views (j < N div 2)
// blue 232 / green 3, the others red 200.
inline constexpr uint32_t kStripBlue = 0x0003E8;
inline constexpr uint32_t kStripRed = 0xC80000;

// Output line of strip line s of view j: lens k = s div n + 1, c = s mod n + 1,
// line marginPx + (N k - j) n - c. Each lens block thus holds the views
// mirrored: read from its last line backwards, view 0's n lines in their own
// order, then view 1's, ..., view N-1's at the block's start.
inline int LensTargetLine(const LensLayout& l, int view, int s) {
    const int k = s / l.n + 1;
    const int c = s % l.n + 1;
    return l.marginPx + (l.viewCount * k - view) * l.n - c;
}

// Target line of every strip line of one view (size n * nL).
std::vector<int> LensLineMap(const LensLayout& l, int view);

// The alignment strip: for lens k = 1 .. marginLenses and every view j, that
// view's n lines of the lens block painted in the view's colour over the whole
// picture height (3D) or width (Flip). Lines past the picture are skipped.
void PaintAlignmentStrip(CStdImage& out, const LensLayout& l, int marginLenses);
void PaintAlignmentStripReference(CStdImage& out, const LensLayout& l, int marginLenses);

// Copies every line of view j's strip (24-bit, n * nL lines) to its lens line
// in out (24-bit). Does nothing when the strip is empty or does not have the
// expected size (a view that could not be prepared leaves black lines).
void DistributeStrip(const CStdImage& strip, CStdImage& out, const LensLayout& l, int view);
void DistributeStripReference(const CStdImage& strip, CStdImage& out, const LensLayout& l,
                              int view);

}  // namespace pelorin
