#pragma once
// The geometry of a print interleaved at the printer's own resolution: the
// print size corrected to whole lenses as the interleave computation corrects
// it, the picture's size in device pixels, and for every device line across
// the lenses (a column in 3D, a row in Flip) what it shows. The lens pitch is
// the lpi as given, fractional, never rounded to whole device pixels.
//
// Device line l (centre l + 0.5) lies at lens phase p = (l + 0.5) * lpi / dpi:
// the integer part is the lens, counted from the picture's edge, and the
// fractional part chooses the view, in the interleave's order: view N-1 at
// the lens's start, view 0 at its end. The margin's whole lenses come first
// and carry the alignment strip; the views' picture covers the nL lenses
// after them.
#include <cstdint>
#include <string>
#include <vector>

namespace pelorin {

struct DevicePrintRequest {
    int viewCount = 0;
    float widthCm = 0.0f;  // print size as given
    float heightCm = 0.0f;
    float lpi = 0.0f;
    float marginMm = 0.0f;
    bool flip = false;  // false: lenses run vertically (3D); true: horizontally (Flip)
    double dpi = 0.0;   // device pixels per inch
};

// Resolutions accepted, in pixels per inch, and the longest side of a picture.
inline constexpr double kMinPrintDpi = 10.0;
inline constexpr double kMaxPrintDpi = 9600.0;
inline constexpr int kMaxPrintSide = 1 << 20;

struct DevicePrintGeometry {
    bool ok = false;
    std::string message;  // why not, for the user

    int nL = 0;            // whole lenses under the views
    int marginLenses = 0;  // whole lenses of the margin, before the views
    int stripLenses = 0;   // margin lenses painted with the alignment strip
    int width = 0;         // picture size in device pixels
    int height = 0;
    double dpi = 0.0;
    double pixelsPerLens = 0.0;  // dpi / lpi
    // The values written back: print size on whole lenses, margin rounded down.
    float widthCm = 0.0f;
    float heightCm = 0.0f;
    float marginMm = 0.0f;
};

// Not ok, with the message, for non-positive values, a resolution outside
// [kMinPrintDpi, kMaxPrintDpi], a print narrower than one lens or a picture
// side longer than kMaxPrintSide; no views: not ok, no message. A size that
// is already on whole lenses keeps its lens count (float rounding of W = nL / L
// never loses a lens).
DevicePrintGeometry ComputeDevicePrintGeometry(const DevicePrintRequest& request);

inline constexpr const char* kDpiRangeMessage =
    "La résolution doit être comprise entre 10 et 9600 points par pouce.";

// What one device line across the lenses shows.
struct LensLine {
    static constexpr int kBlack = -1;  // uncovered: past the views, or an unmarked margin lens
    static constexpr int kBlue = -2;   // alignment strip, views j < N div 2 (kStripBlue)
    static constexpr int kRed = -3;    // alignment strip, the other views (kStripRed)
    int view = kBlack;                 // 0 .. N-1, or one of the above
    double position = 0.0;             // views: place across the views' picture, in [0, 1]
};

// One entry per device line across the lenses (width in 3D, height in Flip).
std::vector<LensLine> DeviceLensLines(const DevicePrintRequest& request,
                                      const DevicePrintGeometry& geometry);

}  // namespace pelorin
