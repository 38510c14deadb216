#pragma once
// The 2D project: an ordered sequence of views aligned against each other, the
// workflow mode, the selection zone and the computed results. Every position
// (shifts, fixed points, the zone) is in preview pixels: the coordinates of a
// view fitted into the previewWidth x previewHeight preview, x to the right,
// y downwards.
//
// The lens and print values (PrintSettings) live beside the project and are
// passed to the operations that need them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PathNames.h"
#include "PrintSettings.h"
#include "StdImage.h"
#include "ViewEntry.h"

namespace pelorin {

// The preview area the views are aligned in (the main window's preview frame).
inline constexpr int kPreviewWidth = 470;
inline constexpr int kPreviewHeight = 380;

// Workflow modes and the names the user sees for them.
enum WorkflowMode : int {
    kModeLoading = 0,  // "Chargement"
    kModeFixedPoints,  // "Points fixes"
    kModeZone,         // "Selection zone"
    kModeCompute,      // "Calcul"
    kModePrint,        // "Impression"
};
inline constexpr int kModeCount = 5;
// "Chargement", "Points fixes", ...; "" for a value outside 0..4.
const char* ModeName(int mode);

// The picture fitted whole into a previewW x previewH picture (the fit rule
// of BoxFit.h), centred on black: a view's sourceImage as loaded, and again
// after cropping to the zone. False, fitted empty, when the scaling fails.
bool FitPictureIntoPreview(const CStdImage& picture, int previewW, int previewH, CImage& fitted);

// What LoadProject found in a file.
struct ProjectLoadResult {
    bool headerRead = false;  // the five header lines were read
    int flipIndex = -1;       // flip value - 1: 0 names "3D", 1 "Flip", other values neither
    int savedMode = 0;        // the mode the project was saved in
    bool complete = false;    // the file was read to its end with every view loaded
};

class PrintProject {
  public:
    PrintProject();

    // The views in order; views.size() == viewCount at all times. Change them
    // only through the operations below.
    std::vector<ViewEntry> views;
    int viewCount = 0;
    int mode = kModeLoading;
    // Selection zone x0, y0, x1, y1; all 0 when there is none.
    std::array<int32_t, 4> sub{};
    // Size views are fitted into when loaded (the preview area's size).
    int previewWidth = kPreviewWidth;
    int previewHeight = kPreviewHeight;
    // Above 0: every displayed view is mixed with view 0 by this factor (0 or 0.7).
    float transparency = 0.0f;
    // Set (and transparency 0): every displayed view takes view 0's red channel.
    int anaglyphPreview = 0;
    // The full-resolution interleaved picture and its preview-size squeeze.
    CImage resultImage;
    CImage resultPreview;

    // Empties the project (mode 0, no zone, no results) for a preview of the given size.
    void ResetProject(int width = kPreviewWidth, int height = kPreviewHeight);

    // Loads the file, fits it into the preview size and appends it. 0 on
    // success; 1 with "Loading failed" (or a limit message) and the project
    // unchanged otherwise.
    int AddView(const std::string& path, const std::string& shortName);
    // Index arguments count from 0; an index outside the views does nothing.
    void RemoveView(int index);
    void SwapViews(int a, int b);
    // nullptr for an index outside the views.
    ViewEntry* GetView(int index);
    const ViewEntry* GetView(int index) const;

    // Alignment of the current mode's slot.
    void ShiftView(int index, int dx, int dy);
    void RotateView(int index, float delta);
    void ZoomView(int index, float delta);
    // Mode m above 2 clears slot m's shift and rotation, otherwise slots 1
    // and 2 are cleared. Zoom is kept.
    void ResetAdjustments(int index, int m);
    // step +1 / -1 changes contrast by 0.05; step +5 / -5 changes brightness.
    // A step that would leave the allowed range is ignored.
    void StepContrast(int index, int step);
    void StepBrightness(int index, int step);

    // Sets the view's fixed point when it lies strictly inside the preview.
    void SetFixedPoint(int index, int x, int y);
    void SetZoneStart(int x, int y);
    // Only a drag down and to the right of the start changes the zone.
    void SetZoneEnd(int x, int y);

    // Shifts every view (current mode's slot) so its fixed point lands on view 0's.
    void AlignOnFixedPoints();
    // Takes back what the last AlignOnFixedPoints did: every view gets its own
    // fixed point again and loses the shift the alignment added (the user's
    // own shifts stay).
    void UndoFixedPointAlignment();
    // Replaces every view's sourceImage by its displayed zone, scaled to fit the preview.
    void CropToZone();
    // Rebuilds every sourceImage from its file, uncropped, with the view's
    // accumulated contrast and brightness applied once (as the print applies
    // them); the zone and all other values stay.
    void ReloadViews();
    // The view's sourceImage zoomed, turned and shifted as the current mode
    // places it (no mixing, no fixed-point cross); empty outside the views.
    CImage PlacedPicture(int index);
    // Recomputes the view's displayImage from sourceImage and the current
    // mode's alignment, mixed with view 0 as placed now when transparency or
    // red/cyan is on (view 0 itself shows against view 1 in red/cyan), with
    // the fixed point's cross in "Points fixes".
    void RefreshDisplay(int index);
    // The view's displayImage after RefreshDisplay, and its sourceImage
    // (made from the file now if it was still to be made); nullptr for an
    // index outside the views.
    const CImage* DisplayOf(int index);
    const CImage* SourceOf(int index);
    // The size sourceImage has, or will have once it is made, without making it.
    void SourceSizeOf(int index, uint32_t& width, uint32_t& height) const;

    // Writes the project file (LF line ends, replaced atomically). flipCode 1
    // for "3D", 2 for "Flip". False with "Unable to create file" when it fails.
    bool SaveProject(const std::string& path, float widthCm, float heightCm, float lpi,
                     int flipCode) const;
    // Reads a project file into this project (emptied by the caller) and the
    // print settings. onViewAdded is called at once for each view added, with
    // its index and short name. Leaves mode at 0; replaying the saved mode is
    // the workflow's (ReplaySavedMode).
    using ViewAddedCallback = std::function<void(int index, const std::string& shortName)>;
    ProjectLoadResult LoadProject(const std::string& path, PrintSettings& settings,
                                  const ViewAddedCallback& onViewAdded = {});

  private:
    // Loads path and fits it into the preview size; false with "Loading
    // failed". The picture's own size goes to width and height.
    bool LoadFitted(const std::string& path, CImage& fitted, uint32_t& width,
                    uint32_t& height) const;
    // Appends the view with its size read from the file's header and its
    // preview still to be made (LoadProject); AddView's result and messages.
    int AddPendingView(const std::string& path, const std::string& shortName);
    int AppendView(ViewEntry&& view);
    // Makes the view's sourceImage if it is still to be made.
    void EnsurePreview(ViewEntry& view);
};

}  // namespace pelorin
