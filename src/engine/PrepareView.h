#pragma once
// Rebuilding a view at the full resolution of its file with the alignment the
// user made on the preview, cut to the selection zone: what the interleave
// computation and the view export work on.
#include <cstdint>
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
// The same measure from view 0's picture size.
void MeasureZoneOfSize(const PrintProject& project, uint32_t pictureWidth, uint32_t pictureHeight,
                       float& zoneHeight, float& zoneWidth);

// How a file of sw x sh pixels fits the preview proportions: the canvas the
// picture is centred on and the full-resolution pixels per preview pixel.
struct FitGeometry {
    int canvasWidth = 0;
    int canvasHeight = 0;
    float f = 0.0f;
};
FitGeometry FitToPreview(int sw, int sh, int previewW, int previewH);

// The alignment of one view in full-resolution pixels of its sw x sh
// picture: what each step of the preparation does, for callers that compute
// only part of the prepared view (PartialPrepare.h).
struct ViewAlignment {
    FitGeometry fit;
    double f = 0.0;        // fit.f
    double zoom12 = 1.0;   // slots 1 + 2, about the canvas centre
    double angle12 = 0.0;  // radians
    int64_t shiftX = 0;    // slots 1 + 2, after the zoom and rotation
    int64_t shiftY = 0;
    int zoneX0 = 0, zoneY0 = 0;  // the zone on the canvas, far corner excluded
    int zoneX1 = 0, zoneY1 = 0;
    double zoom3 = 1.0;  // slot 3, about the zone's centre
    double angle3 = 0.0;
    int64_t shift3X = 0;  // slot 3's shift (0 when both slot 3 shifts are 0)
    int64_t shift3Y = 0;
};
ViewAlignment AlignmentOf(const PrintProject& project, const ViewEntry& view, uint32_t sw,
                          uint32_t sh);

// Contrast, then brightness, as the preparation applies them (skipped when neutral).
void ApplyIntensity(const ViewEntry& view, CStdImage& picture);

}  // namespace pelorin
