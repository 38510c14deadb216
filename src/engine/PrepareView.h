#pragma once
// Rebuilding a view at the full resolution of its file with the alignment the
// user made on the preview, cut to the selection zone: what the interleave
// computation and the view export work on.
#include <functional>

#include "PrintProject.h"
#include "StdImage.h"

namespace pelorin {

// Progress of one preparation: steps 1 to 6 of a total of 5 (the bar is full
// at step 6).
using PrepareProgress = std::function<void(int step, int total)>;

// The view prepared at full resolution: contrast, brightness, fit to the
// preview proportions, the slot 1 + 2 zoom, rotation and shift, the zone, then
// slot 3's zoom, rotation and shift. Empty when the file cannot be read
// ("Loading failed") or a step fails.
CImage PrepareView(const PrintProject& project, const ViewEntry& view,
                   const PrepareProgress& progress = {});

// PrepareView on the picture already decoded from view.path (taken over), for
// callers that decode ahead; loaded false stands for a file that could not be
// read ("Loading failed", empty result).
CImage PrepareDecodedView(const PrintProject& project, const ViewEntry& view, bool loaded,
                          CImage&& decoded, const PrepareProgress& progress = {});

// The same result computed step by step with a resampling pass for every
// step, identity or not: the reference PrepareView's shortcuts are checked against.
CImage PrepareViewReference(const PrintProject& project, const ViewEntry& view,
                            const PrepareProgress& progress = {});

// Full-resolution size of the zone, measured on view 0's file (the caller
// truncates). Both 0 when there is no view or it cannot be read ("Loading failed").
void MeasureZone(const PrintProject& project, float& zoneHeight, float& zoneWidth);
// The same measure from view 0's decoded picture.
void MeasureZoneOf(const PrintProject& project, const CStdImage& first, float& zoneHeight,
                   float& zoneWidth);

// How a file of sw x sh pixels fits the preview proportions: the canvas the
// picture is centred on and the full-resolution pixels per preview pixel.
struct FitGeometry {
    int canvasWidth = 0;
    int canvasHeight = 0;
    float f = 0.0f;
};
FitGeometry FitToPreview(int sw, int sh, int previewW, int previewH);

}  // namespace pelorin
