// The workflow's steps. See Workflow.h for what each mode does on the way.
#include "Workflow.h"

#include <algorithm>

#include "LensCount.h"
#include "UserMessages.h"

namespace pelorin {

float PrintedMarginMm(const InterleaveOutcome& outcome, int viewCount, float lpi) {
    const int64_t block = int64_t{viewCount} * outcome.n;
    if (!outcome.computed || block < 1)
        return 0.0f;
    const double lenses = static_cast<double>(outcome.marginPx / block);
    return static_cast<float>(lenses / SheetLensesPerCm(lpi) * 10.0);
}

StepOutcome AdvanceStep(PrintProject& project, PrintSettings& settings, ComputeProgress* progress) {
    StepOutcome out;
    project.transparency = 0.0f;
    switch (project.mode) {
        case kModeLoading:
            break;
        case kModeFixedPoints:
            project.AlignOnFixedPoints();
            break;
        case kModeZone:
            // Without a zone there is nothing to crop to: stay in this mode.
            if (project.sub[2] == 0 || project.sub[3] == 0)
                return out;
            project.CropToZone();
            break;
        case kModeCompute: {
            if (progress)
                progress->BusyMessage(kBusyText);
            out.interleaveRan = true;
            // The margin the user typed stays in the field; the computation's
            // whole-lens margin goes beside it.
            out.interleave = ComputeInterleave(
                project, {settings.printWidthCm, settings.printHeightCm, settings.lpi,
                          settings.marginMm, settings.flip, progress});
            settings.printWidthCm = out.interleave.widthCm;
            settings.printHeightCm = out.interleave.heightCm;
            settings.printedMarginMm =
                out.interleave.computed
                    ? PrintedMarginMm(out.interleave, project.viewCount, settings.lpi)
                    : 0.0f;
            settings.fixedWidth = true;
            settings.fixedHeight = true;
            out.settingsChanged = true;
            // A refused computation stays in "Calcul" with its message: there
            // is nothing to show or print further on.
            if (!out.interleave.computed)
                return out;
            break;
        }
        default:
            // "Impression": each further step prints again; printing is the window's.
            out.printRequested = true;
            break;
    }
    if (project.mode <= kModeCompute)
        out.selectFirstView = true;
    if (project.mode < kModePrint) {
        ++project.mode;
        out.modeChanged = true;
    }
    out.redrawPreview = true;
    return out;
}

StepOutcome StepForward(PrintProject& project, PrintSettings& settings, ComputeProgress* progress) {
    if (project.mode == kModeLoading && project.viewCount == 0)
        return {};
    bool accepted = false;
    if (project.mode == kModeCompute) {
        // The size the user set, before the computation puts it on whole
        // lenses: stepping back from "Impression" brings it back.
        settings.acceptedWidthCm = settings.printWidthCm;
        settings.acceptedHeightCm = settings.printHeightCm;
    }
    if (project.mode == kModeZone) {
        settings.fixedWidth = true;
        settings.fixedHeight = true;
        settings.acceptedWidthCm = settings.printWidthCm;
        settings.acceptedHeightCm = settings.printHeightCm;
        accepted = true;
    }
    StepOutcome out = AdvanceStep(project, settings, progress);
    out.settingsChanged = out.settingsChanged || accepted;
    return out;
}

StepOutcome StepBack(PrintProject& project, PrintSettings& settings) {
    StepOutcome out;
    // Stepping back keeps what the user set (the zone, the print size, each
    // view's fixed point and adjustments) and shows it again to be corrected.
    switch (project.mode) {
        case kModeCompute:
            project.transparency = 0.0f;
            project.ReloadViews();
            out.selectFirstView = true;
            break;
        case kModeZone:
            project.UndoFixedPointAlignment();
            out.selectFirstView = true;
            break;
        case kModePrint:
            // The size as the user set it, not as the computation rounded it.
            settings.printWidthCm = settings.acceptedWidthCm;
            settings.printHeightCm = settings.acceptedHeightCm;
            out.selectFirstView = true;
            break;
        default:
            break;
    }
    if (project.mode > kModeLoading) {
        --project.mode;
        out.modeChanged = true;
    }
    out.redrawPreview = true;
    out.settingsChanged = true;
    return out;
}

ReplayOutcome ReplaySavedMode(PrintProject& project, PrintSettings& settings, int savedMode,
                              ComputeProgress* progress) {
    ReplayOutcome out;
    // Mode 4 is reached by the step from 3; a larger value would ask for prints.
    const int steps = std::clamp(savedMode, 0, static_cast<int>(kModePrint));
    for (int k = 0; k < steps; ++k) {
        StepOutcome step = AdvanceStep(project, settings, progress);
        ++out.stepsRun;
        if (step.interleaveRan) {
            out.interleaveRan = true;
            out.interleave = step.interleave;
        }
    }
    return out;
}

ProjectReplayResult LoadAndReplayProject(PrintProject& project, PrintSettings& settings,
                                         const std::string& path,
                                         const ProjectReplayOptions& options) {
    ProjectReplayResult out;
    project.ResetProject(project.previewWidth, project.previewHeight);
    out.load = project.LoadProject(path, settings, options.onViewAdded);
    // The file's print size is the one the user set: saving again or
    // stepping back keeps it.
    if (out.load.headerRead) {
        settings.acceptedWidthCm = settings.printWidthCm;
        settings.acceptedHeightCm = settings.printHeightCm;
    }
    if (out.Unreadable() && options.reportUnreadable)
        ShowUserMessage("Unable to read the project " + path);
    if (options.afterLoad)
        options.afterLoad(out.load);
    if (!out.load.complete || !options.replay)
        return out;
    const int savedMode = std::min(out.load.savedMode, options.maxMode);
    auto replay = [&]() {
        out.replay = ReplaySavedMode(project, settings, savedMode, options.progress);
    };
    // Only the step from "Calcul" computes.
    if (savedMode > kModeCompute && options.runComputation)
        options.runComputation(replay);
    else
        replay();
    out.replayed = true;
    return out;
}

}  // namespace pelorin
