#pragma once
// Rendering the views of a lenticular print from the scene: N frames from
// camera positions stepping across the viewing angle, each read back and saved
// as "<base><i>.bmp", with the fixed-point shift each view needs when the
// camera travels.
#include <string>
#include <vector>

namespace pelorin {

class Viewport;

struct ExportedView {
    std::string path;
    float cameraParameter = 0;  // 10 i / N - 5
    int fixedX = 0;             // the view's fixed point x (0 in orbit mode)
    bool saved = false;
};

// The camera parameter c of view i of n: 10 i / n - 5, as the preview slider
// position 100 i / n gives it.
float CameraParameterOf(int i, int n);

// The shift of a travelling view's fixed point: v = trunc(s c W / (d 0.8284)),
// fixed_x = -(v / 2) with the division truncating. A fixed point at distance 0
// or behind the camera has no meaning here: 0.
int TravelFixedX(float travelScale, float cameraParameter, int viewWidth, int fixedPointDistance);

// Renders views 0 .. n-1 in VIEW_3D: the camera at parameter 10 i / n - 5,
// every sequence layer at its image i, the frame saved as base + i + ".bmp".
// Afterwards the camera goes back to previewSlider (0..100). A view whose file
// cannot be written is reported by the image layer and listed as not saved.
std::vector<ExportedView> RenderViews(Viewport& viewport, const std::string& base, int n,
                                      float previewSlider);

}  // namespace pelorin
