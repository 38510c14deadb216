#pragma once
// The geometry of an interleaved print: how many pixels each view gives per
// lens, how many whole lenses fit, the print size corrected to those lenses,
// the margin in pixels and the sizes of the output and strip pictures. A pure
// function, so the numbers can be checked without any picture.
#include <string>

#include "LensCount.h"

namespace pelorin {

// In 3D the output is at most this many pixels wide (lens blocks, margin not counted).
inline constexpr double kMaxInterleaveWidth = 21000.0;

struct InterleaveRequest {
    int viewCount = 0;  // N
    int zoneWidth = 0;  // zone of view 0 at full resolution, already truncated
    int zoneHeight = 0;
    float widthCm = 0.0f;  // print size as given
    float heightCm = 0.0f;
    float lpi = 0.0f;
    float marginMm = 0.0f;
    bool flip = false;  // false: strips are columns (3D); true: rows (Flip)
};

struct InterleaveGeometry {
    // False: nothing may be computed; message says why (shown to the user).
    bool ok = false;
    std::string message;

    double lensesPerCm = 0.0;  // L
    int n = 0;                 // pixels per view per lens
    int nL = 0;                // whole lenses across the lens direction
    int marginPx = 0;          // margin lines, a whole number of lens blocks
    int marginLenses = 0;      // lens blocks of the margin that carry the alignment strip
    int outWidth = 0;          // output picture, margin included
    int outHeight = 0;
    int stripWidth = 0;  // one view resampled to n pixels per lens
    int stripHeight = 0;
    // The values written back: print size on whole lenses, margin rounded down
    // (see LensCount.h).
    float widthCm = 0.0f;
    float heightCm = 0.0f;
    float marginMm = 0.0f;
};

// Non-positive (or non-finite) lpi, width or height: not ok, with the message
// "Les valeurs lpi, largeur et hauteur doivent être positives.". 3D prints
// wider than the limit: not ok with the two-line message naming the largest
// width. A print narrower than one lens, or an output too large for a
// picture, is refused with its own message. No views: not ok, no message.
// A negative or non-finite margin counts as no margin. The sizes written back
// give the same lenses when computed again.
InterleaveGeometry ComputeInterleaveGeometry(const InterleaveRequest& request);

// The message of the 3D width limit (the others are in LensCount.h).
std::string WidthLimitMessage(double maxWidthCm);

}  // namespace pelorin
