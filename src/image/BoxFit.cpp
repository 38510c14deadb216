/*
 * Fits a picture whole into a box, keeping its aspect ratio.
 */
#include "BoxFit.h"

namespace pelorin {

BoxFit FitIntoBox(double w, double h, double boxW, double boxH) {
    BoxFit fit;
    if (!(w > 0 && h > 0 && boxW > 0 && boxH > 0))
        return fit;
    // A 470 x 380 box (ratio 1.24) and a 1000 x 1000 picture (1.0) fit by height, with scale 380 /
    // 1000 = 0.38.
    fit.byHeight = boxW / boxH >= w / h;
    if (fit.byHeight) {
        fit.scale = boxH / h;
        fit.pictureUnitsPerBoxPixel = h / boxH;
        fit.canvasWidth = boxW * h / boxH;
        fit.canvasHeight = h;
    } else {
        fit.scale = boxW / w;
        fit.pictureUnitsPerBoxPixel = w / boxW;
        fit.canvasWidth = w;
        fit.canvasHeight = boxH * w / boxW;
    }
    return fit;
}

}  // namespace pelorin
