/*
 * Places a picture along one axis and lays out its crop marks, turning the millimetre sizes of
 * PageMarks.h into the caller's unit through units per inch.
 */
#include "PageMarks.h"

#include <algorithm>

#include "Units.h"

namespace pelorin {
namespace {

constexpr double kMmPerInch = 10.0 * kCmPerInch;

}  // namespace

double PictureOffset(bool centre, bool cropMarks, double picture, double printable,
                     double unitsPerInch) {
    const double lead = cropMarks ? kCropMarkRoomMm / kMmPerInch * unitsPerInch : 0.0;
    const double centred = centre ? (printable - picture) / 2.0 : 0.0;
    // A picture larger than the printable area gets a negative centred offset, so it starts at the
    // start or at the crop-mark lead instead.
    return std::max(centred, lead);
}

std::array<MarkLine, 8> CropMarkLines(double left, double top, double width, double height,
                                      double unitsPerInchX, double unitsPerInchY) {
    const double gapX = kCropMarkGapMm / kMmPerInch * unitsPerInchX;
    const double gapY = kCropMarkGapMm / kMmPerInch * unitsPerInchY;
    const double endX = kCropMarkRoomMm / kMmPerInch * unitsPerInchX;
    const double endY = kCropMarkRoomMm / kMmPerInch * unitsPerInchY;
    std::array<MarkLine, 8> lines{};
    size_t n = 0;
    for (const int side : {-1, 1}) {
        const double x = side < 0 ? left : left + width;
        // side and end point away from the picture at each corner, so each line runs outward from
        // gap to gap plus length; the corners come top-left, bottom-left, top-right, bottom-right.
        for (const int end : {-1, 1}) {
            const double y = end < 0 ? top : top + height;
            // Along the horizontal edge beyond the corner, then along the
            // vertical one.
            lines[n++] = {x + side * gapX, y, x + side * endX, y};
            lines[n++] = {x, y + end * gapY, x, y + end * endY};
        }
    }
    return lines;
}

}  // namespace pelorin
