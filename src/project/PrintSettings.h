#pragma once
// The lens and print values of a project. They are saved with the project but
// live beside it (the main window shows them in its fields); the operations
// that need them take them as arguments.
namespace pelorin {

struct PrintSettings {
    float lpi = 62.4f;           // lenses per inch of the sheet
    float printWidthCm = 14.0f;  // working print size
    float printHeightCm = 10.0f;
    float acceptedWidthCm = 14.0f;  // print size recorded when the zone was accepted
    float acceptedHeightCm = 10.0f;
    float marginMm = 5.0f;  // as the user typed it
    // The margin the computed picture carries (whole lenses), 0 before any;
    // the print is made with it.
    float printedMarginMm = 0.0f;
    bool flip = false;       // false "3D" (lenses vertical), true "Flip"
    bool fixedWidth = true;  // "fixée" boxes: which print sizes the user fixed
    bool fixedHeight = true;
};

}  // namespace pelorin
