#pragma once
// The lens sheet over an interleaved picture, as one eye sees it.
//
// The picture lies under the sheet with its lines across the lenses (columns
// when the lenses run vertically, "3D"; rows when they run horizontally,
// "Flip"). Every lens shows the eye one thin strip of what lies under it, the
// same strip under every lens: at eye angle theta (degrees, 0 straight in
// front, negative on the left, or above for horizontal lenses) the strip at
// relative position 0.5 - theta / viewAngle across the lens. An eye on the
// left so sees the part of the picture on the right of each lens, which is
// where the interleave puts view 0; at +viewAngle / 2 it sees the lens's
// first lines, view N-1.
//
// The sheet's lenses may not have the pitch the picture was made for: lens k
// of the sheet covers lines [k * truePitch, (k + 1) * truePitch), counted from
// the picture's first line, where the sheet is laid square with the print. A
// sheet a little finer than the print shows a strip that creeps across the
// print's lenses from one edge to the other: the bands a mismatched sheet
// shows. Nothing is rounded to whole lines. Such a sheet's last lens hangs
// past the picture's last line: where its strip falls past the edge the eye
// sees the white paper there, not the picture (the printed margin, when there
// is one, is part of the picture).
//
// The lens's spread (0 .. 1) is the share of the lens width the eye sees at
// once: 0 an ideal lens (one line), 1 no lens at all (the lens's average). A
// few hundredths show the ghosts of the neighbouring views at the edges of
// each view's strip.
#include <cstdint>
#include <string>
#include <vector>

#include "StdImage.h"

namespace pelorin {

// The interleaved picture and how it was made.
struct LensPrint {
    const CStdImage* picture = nullptr;  // 24-bit
    bool flip = false;                   // false: lenses vertical (lines are columns); true: rows
    double pitchLines = 0.0;  // picture lines per lens of the print (N * n, or dpi / lpi)
    double lpi = 0.0;         // lenses per inch the print was made for
    double widthCm = 0.0;     // the picture's size on paper, for the view's proportions
    double heightCm = 0.0;

    // Lines across the lenses, and pixels along them.
    int Lines() const;
    int Along() const;
};

struct LensSettings {
    double trueLpi = 0.0;        // the sheet's true pitch, lenses per inch
    double viewAngleDeg = 30.0;  // the lens's viewing angle
    double spread = 0.05;        // share of the lens width seen at once, 0 .. 1
};

inline constexpr double kDefaultViewAngleDeg = 30.0;
inline constexpr double kDefaultSpread = 0.05;
inline constexpr double kMaxViewAngleDeg = 170.0;
// Each byte of the paper past the picture's edge: white.
inline constexpr uint8_t kPaperByte = 255;

inline constexpr const char* kTruePitchMessage = "Le pas réel des lentilles doit être positif.";
inline constexpr const char* kTruePitchRangeMessage =
    "Le pas réel doit rester entre le dixième et dix fois le pas de l'impression.";
inline constexpr const char* kViewAngleMessage =
    "L'angle de vue doit être compris entre 0 et 170 degrés.";
inline constexpr const char* kSpreadMessage = "L'étalement doit être compris entre 0 et 1.";
inline constexpr const char* kNoPictureMessage = "Il n'y a pas d'image entrelacée à regarder.";
// "L'angle doit être compris entre -V/2 et +V/2 degrés." for view angle V.
std::string AngleRangeMessage(double viewAngleDeg);

// Empty when the print and the settings can be looked at, else why not
// (non-positive or non-finite pitches, angle outside 0 .. 170, spread
// outside 0 .. 1, no picture or not a 24-bit one).
std::string CheckLensSettings(const LensPrint& print, const LensSettings& settings);
// Empty when angleDeg lies within +-viewAngle / 2, else the message.
std::string CheckLensAngle(const LensSettings& settings, double angleDeg);

// The sheet's lens width in picture lines.
double TruePitchLines(const LensPrint& print, const LensSettings& settings);
// Relative position across every lens of the strip seen at angleDeg, 0 .. 1.
double StripPosition(const LensSettings& settings, double angleDeg);

// Where the eye looks through the lens over line coordinate at (0 .. Lines()):
// the position seen, in line coordinates (the centre of the strip).
double SeenCoordinate(const LensPrint& print, const LensSettings& settings, double angleDeg,
                      double at);
// The picture line seen there (an ideal lens, spread 0); Lines() when the
// lens there shows the paper past the picture's last line.
int SeenLine(const LensPrint& print, const LensSettings& settings, double angleDeg, double at);
// How far, in lens widths of the print, the strip seen creeps from the
// picture's first line to its last: lenses across * (1 - lpi / trueLpi) up to
// sign; 0 when the sheet has the print's pitch.
double DriftLenses(const LensPrint& print, const LensSettings& settings);

// One picture line's share in a sample, in 65536ths.
struct LineTap {
    int32_t line = 0;
    uint32_t weight = 0;
};
// Samples of a resampled axis: sample i's taps are taps[first[i] .. first[i + 1]).
// Weights of one sample add up to exactly 65536. Across the lenses, a tap on
// line Lines() is the paper past the picture (kPaperByte in every channel).
struct AxisTaps {
    std::vector<uint32_t> first;
    std::vector<LineTap> taps;
    int Count() const { return first.empty() ? 0 : static_cast<int>(first.size()) - 1; }
};

// Across the lenses: what each of `samples` output pixels sees, averaging
// every lens its footprint covers (each lens's strip, widened by the spread;
// the share of a strip past the picture's last line is paper).
AxisTaps AcrossTaps(const LensPrint& print, const LensSettings& settings, double angleDeg,
                    int samples);
// Along the lenses: a box average of the pixels under each of `samples`.
AxisTaps AlongTaps(int pixels, int samples);

// The seen view's size in pixels for an output `width` pixels wide, in the
// picture's proportions on paper (at least 1 x 1).
int ViewHeightForWidth(const LensPrint& print, int width);
// The largest view in those proportions that fits maxWidth x maxHeight.
void FitViewSize(const LensPrint& print, int maxWidth, int maxHeight, int& width, int& height);

// A picture interleaved per picture column (n pixels per view and lens, the
// lens blocks from line 0, margin blocks first): the view each line shows,
// -1 in the margin (the alignment strip).
std::vector<int> ColumnLayoutViews(int lines, int viewCount, int n, int marginLines);
// The lines per lens of such a picture (N * n), found from its length, its
// view count and the lenses it covers on paper (lpi times its size across the
// lenses, margin included): the multiple of N nearest to length / lenses that
// divides length. 0 when none is near.
int ColumnLayoutPitch(int lines, int viewCount, double lensesAcross);

// A picture interleaved per picture column as a print settings describe it
// (the size written back by the computation, the margin in mm added across
// the lenses): its size on paper and its lens width by ColumnLayoutPitch,
// or, failing that, its length over the lenses it covers.
LensPrint ColumnPrint(const CStdImage& picture, bool flip, double lpi, double widthCm,
                      double heightCm, double marginMm, int viewCount);

}  // namespace pelorin
