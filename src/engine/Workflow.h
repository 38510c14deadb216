#pragma once
// The workflow's steps between the five modes ("Chargement" -> "Points fixes"
// -> "Selection zone" -> "Calcul" -> "Impression") as operations on the
// project and its print settings, so that the main window and pelorin-cli
// (replaying a loaded project) run the same code. What only a window has (the
// list box, the mode text, redrawing, printing) is left to the caller, which
// the outcome tells what to do.
#include "ComputeProgress.h"
#include "Interleave.h"
#include "PrintProject.h"
#include "PrintSettings.h"

namespace pelorin {

struct StepOutcome {
    bool modeChanged = false;      // project.mode moved
    bool selectFirstView = false;  // the window selects view 0 (or none) as current
    bool redrawPreview = false;    // the preview shows a changed project
    bool settingsChanged = false;  // rewrite the controls from the print settings
    bool printRequested = false;   // the window prints the result (advance in "Impression")
    bool interleaveRan = false;    // the advance from "Calcul" ran the computation...
    InterleaveOutcome interleave;  // ...with this outcome
};

// The mode's own work and the move to the next mode (loading a project
// replays it): "Points fixes" aligns on the fixed points, "Selection zone"
// crops to the zone (and stays when no zone was drawn), "Calcul" computes the
// interleaved picture, "Impression" asks for a print and stays.
StepOutcome AdvanceStep(PrintProject& project, PrintSettings& settings, ComputeProgress* progress);

// The "next" button: nothing in "Chargement" without views; in "Selection
// zone" both print sizes become fixed and the current size is accepted; then
// AdvanceStep.
StepOutcome StepForward(PrintProject& project, PrintSettings& settings, ComputeProgress* progress);

// The "back" button: leaving "Calcul" reloads the uncropped views, leaving
// "Selection zone" or "Impression" restores the accepted print size; every
// view's slots of the mode left are cleared; the mode goes down by one
// (staying at 0).
StepOutcome StepBack(PrintProject& project, PrintSettings& settings);

// After LoadProject read a complete file: the advance step savedMode times
// from mode 0, so the project comes back aligned, cropped and computed as it
// was saved. A step that cannot be taken (no zone) stops the mode there.
// savedMode is limited to 0..4, so a file can never ask for a print.
struct ReplayOutcome {
    int stepsRun = 0;
    bool interleaveRan = false;
    InterleaveOutcome interleave;
};
ReplayOutcome ReplaySavedMode(PrintProject& project, PrintSettings& settings, int savedMode,
                              ComputeProgress* progress);

// The busy text shown while the interleaved picture is computed.
inline constexpr const char* kBusyText = "En train de calculer, un peu de patience...";

}  // namespace pelorin
