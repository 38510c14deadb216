// The workflow's steps. See Workflow.h for what each mode does on the way.
#include "Workflow.h"

#include <algorithm>

#include "UserMessages.h"

namespace pelorin {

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
            out.interleave = ComputeInterleave(project, settings.printWidthCm,
                                               settings.printHeightCm, settings.lpi, false, "",
                                               settings.flip, progress, settings.marginMm);
            settings.fixedWidth = true;
            settings.fixedHeight = true;
            out.settingsChanged = true;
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
    const int from = project.mode;
    switch (from) {
        case kModeCompute:
            project.transparency = 0.0f;
            project.ReloadViews();
            out.selectFirstView = true;
            break;
        case kModeZone:
        case kModePrint:
            settings.printWidthCm = settings.acceptedWidthCm;
            settings.printHeightCm = settings.acceptedHeightCm;
            out.selectFirstView = true;
            break;
        default:
            break;
    }
    // The slots of the mode being left start again from zero.
    for (int i = 0; i < project.viewCount; ++i)
        project.ResetAdjustments(i, from);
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
