#pragma once
// Which camera the windows open, and at which size: chosen in a small dialog
// behind a right-click on their webcam button, remembered between runs.
#include <optional>
#include <vector>

#include "Cameras.h"

class QWidget;

namespace pelorin {

struct CameraChoice {
    Camera camera;
    CameraMode mode;
};

// The remembered camera among cameras in its remembered size (its largest
// when that size is gone); without one, the first camera at its largest size.
// Nothing when there is no camera.
std::optional<CameraChoice> ChosenCamera(const std::vector<Camera>& cameras);

// The dialog: the cameras ("cameraList") and the sizes of the one selected
// ("cameraSize"), opened on the current choice. OK remembers the choice and
// answers true. cameras must not be empty.
bool ChooseCamera(const std::vector<Camera>& cameras, QWidget* parent);

}  // namespace pelorin
