#pragma once
// The workflow's steps between the five modes ("Chargement" -> "Points fixes"
// -> "Selection zone" -> "Calcul" -> "Impression") as operations on the
// project and its print settings, so that the main window and pelorin-cli
// (replaying a loaded project) run the same code. What only a window has (the
// list box, the mode text, redrawing, printing) is left to the caller, which
// the outcome tells what to do.
#include <functional>
#include <string>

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

// The margin a computed picture carries: its margin pixels are whole lens
// blocks of viewCount x n lines, so this is that many lenses of the sheet, in
// mm. 0 when nothing was computed.
float PrintedMarginMm(const InterleaveOutcome& outcome, int viewCount, float lpi);

// The "next" button: nothing in "Chargement" without views; in "Selection
// zone" both print sizes become fixed and the current size is accepted, in
// "Calcul" the size is accepted before the computation rounds it; then
// AdvanceStep. A computation that is refused or stopped stays in "Calcul".
StepOutcome StepForward(PrintProject& project, PrintSettings& settings, ComputeProgress* progress);

// The "back" button: leaving "Calcul" reloads the uncropped views (the zone
// kept), leaving "Selection zone" gives every view its own fixed point back
// without the alignment's shift, leaving "Impression" restores the print size
// the user set; adjustments and the zone are kept. The mode goes down by one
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

// Reading a project file as "Charger" does and replaying its saved mode: the
// one road the main window and every command take from a .pip file.
struct ProjectReplayOptions {
    // Called at once for each view the reader adds, with its index and short name.
    PrintProject::ViewAddedCallback onViewAdded;
    // Called once the file is read, whatever was found, before any replay:
    // the window shows the header's values, the command line puts its own
    // values into the fields.
    std::function<void(const ProjectLoadResult&)> afterLoad;
    // False: read the file only.
    bool replay = true;
    // The replay stops at this mode even when the file was saved further on.
    int maxMode = kModePrint;
    // Shown while the replay computes the interleaved picture.
    ComputeProgress* progress = nullptr;
    // Runs the replay when it will compute the interleaved picture (the
    // window keeps itself painted meanwhile); without it the replay runs here.
    std::function<void(const std::function<void()>& replay)> runComputation;
    // "Unable to read the project PATH" for a file that gave nothing (the
    // command line says so; the window stays silent).
    bool reportUnreadable = false;
};

struct ProjectReplayResult {
    ProjectLoadResult load;
    bool replayed = false;  // the file was read whole and the replay ran
    ReplayOutcome replay;
    // Nothing could be read: the file is missing, unreadable or empty.
    bool Unreadable() const { return !load.headerRead && !load.complete; }
    // Read whole, and any computation on the way was made.
    bool Succeeded() const {
        return load.complete && (!replay.interleaveRan || replay.interleave.computed);
    }
};

// Empties the project (keeping its preview size), reads the file into it and
// into settings and, when the file was read whole, replays the saved mode
// (up to options.maxMode). A view that fails to load shows its message and
// stops the reading: no replay then.
ProjectReplayResult LoadAndReplayProject(PrintProject& project, PrintSettings& settings,
                                         const std::string& path,
                                         const ProjectReplayOptions& options = {});

// The busy text shown while the interleaved picture is computed.
inline constexpr const char* kBusyText = "En train de calculer, un peu de patience...";

}  // namespace pelorin
