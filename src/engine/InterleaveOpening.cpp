/*
 * Starts an interleave: it clears earlier results, checks the job's values, decodes view 0 to size
 * the zone, computes the geometry and copies its corrected numbers into the outcome. Two helpers
 * then drive each view's caption and progress.
 */
#include "InterleaveOpening.h"

#include <string>

#include "PrintProject.h"
#include "UserMessages.h"

namespace pelorin {

bool OpenInterleave(PrintProject& project, const InterleaveJob& job, DecodeAhead& decoder,
                    const std::function<void(const InterleaveOpening&)>& onGeometry,
                    InterleaveOpening& opening, InterleaveOutcome& outcome) {
    // The outcome starts with the job's values, so a refusal leaves them as given.
    outcome.widthCm = job.widthCm;
    outcome.heightCm = job.heightCm;
    outcome.marginMm = job.marginMm;
    InterleaveRequest& request = opening.request;
    // The zone stays 0 x 0 until view 0 is decoded.
    request = {project.viewCount, 0, 0, job.widthCm, job.heightCm, job.lpi, job.marginMm, job.flip};
    // Earlier results go first: whatever stops this computation, no picture of
    // another computation is left to be shown, printed or exported.
    project.resultPreview.Empty();
    project.resultImage.Empty();
    // Values that would divide by zero are refused before anything is read.
    if (!PrintValuesUsable(job.lpi, job.widthCm, job.heightCm)) {
        ShowUserMessage(kNonPositiveValuesMessage);
        return false;
    }
    if (project.viewCount < 1)
        return false;
    decoder.Start(1);  // nothing else is alive yet: views 0 and 1 decode side by side
    opening.firstLoaded = decoder.TakeSparse(0, opening.firstPicture);
    float zoneH = 0.0f, zoneW = 0.0f;
    // If view 0 fails to load, the zone stays 0 x 0, but the geometry is still computed and
    // reported.
    if (opening.firstLoaded)
        MeasureZoneOfSize(project, opening.firstPicture.width, opening.firstPicture.height, zoneH,
                          zoneW);
    else
        ShowUserMessage("Loading failed");
    request.zoneWidth = static_cast<int>(zoneW);
    request.zoneHeight = static_cast<int>(zoneH);
    opening.g = ComputeInterleaveGeometry(request);
    if (onGeometry)
        onGeometry(opening);
    const InterleaveGeometry& g = opening.g;
    if (!g.ok) {
        // An empty message is a silent refusal, as when there are no views.
        if (!g.message.empty())
            ShowUserMessage(g.message);
        return false;
    }
    outcome.widthCm = g.widthCm;
    outcome.heightCm = g.heightCm;
    outcome.marginMm = g.marginMm;
    outcome.n = g.n;
    outcome.nL = g.nL;
    outcome.marginPx = g.marginPx;
    return true;
}

void ShowViewCaption(ComputeProgress* progress, int j, int count) {
    if (!progress)
        return;
    progress->Caption("calcul de l'image " + std::to_string(j + 1), j + 1, count);
    progress->Background();
}

PrepareProgress ViewStepper(ComputeProgress* progress, DecodeAhead& decoder, int j) {
    // The decoder is captured by reference, so it must outlive the returned progress; decoding of
    // file j + 1 starts at step 2.
    return [progress, &decoder, j](int step, int total) {
        if (step == 2)
            decoder.Start(static_cast<size_t>(j) + 1);
        if (progress)
            progress->Step(step, total);
    };
}

}  // namespace pelorin
