#pragma once
// Where a printed picture lies on its page, and the crop marks that show a
// print shop where to cut it, in any unit (points of a PDF, device pixels of
// a printer): the page drawing on Qt and the PDF picture writer place and
// mark a picture the same way.
#include <array>

namespace pelorin {

// Crop marks: hairlines in line with the picture's edges, starting a gap away
// from its corners, so none touches the picture.
inline constexpr double kCropMarkGapMm = 3.0;
inline constexpr double kCropMarkLengthMm = 5.0;
inline constexpr double kCropMarkWidthPt = 0.25;
// The room a crop mark takes beside the picture.
inline constexpr double kCropMarkRoomMm = kCropMarkGapMm + kCropMarkLengthMm;

// The picture's offset from the printable area's start along one axis: 0 by
// default; centred when asked, as far as it fits; with crop marks never
// closer to the start than the marks need, so they are printed too.
double PictureOffset(bool centre, bool cropMarks, double picture, double printable,
                     double unitsPerInch);

struct MarkLine {
    double x0, y0, x1, y1;
};

// The eight crop mark lines around the picture at (left, top), y downwards.
std::array<MarkLine, 8> CropMarkLines(double left, double top, double width, double height,
                                      double unitsPerInchX, double unitsPerInchY);

}  // namespace pelorin
