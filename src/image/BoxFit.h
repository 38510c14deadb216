#pragma once
// The one rule by which a picture is fitted whole into a box (a view into the
// 470 x 380 preview, a layer picture into its texels): the side that touches
// the box first sets the scale, the picture's centre lands on the box's
// centre, and the rest of the box is background.
namespace pelorin {

struct BoxFit {
    // True when the box is relatively at least as wide as the picture: the
    // heights meet and the background shows left and right. A tie counts as
    // fitting by height.
    bool byHeight = false;
    // Box pixels per picture pixel.
    double scale = 0.0;
    // Picture pixels per box pixel (the inverse, computed from the sizes so
    // that no rounding of 1 / scale enters).
    double pictureUnitsPerBoxPixel = 0.0;
    // The box's proportions in picture pixels: the canvas of the picture's
    // own resolution that the picture is centred on. Not truncated.
    double canvasWidth = 0.0;
    double canvasHeight = 0.0;
};

// All zero when a side of the picture or of the box is not positive.
BoxFit FitIntoBox(double pictureWidth, double pictureHeight, double boxWidth, double boxHeight);

}  // namespace pelorin
