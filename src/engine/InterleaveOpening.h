#pragma once
// The start the interleave and the export of views share: earlier results
// cleared, the job's values checked before anything is read, view 0 decoded
// (its size gives the zone's, hence the geometry) and the geometry's refusals
// shown. Then the views go by one at a time, each with its caption and a
// progress that starts the next file's decoding once the view is past its
// largest step.
#include <functional>

#include "DecodeAhead.h"
#include "Interleave.h"
#include "InterleaveGeometry.h"
#include "PrepareView.h"

namespace pelorin {

struct InterleaveOpening {
    InterleaveRequest request;  // the job's, with view 0's zone
    InterleaveGeometry g;
    bool firstLoaded = false;
    SparsePicture firstPicture;  // view 0, as the decoder gave it
};

// False: stopped (message shown, outcome not computed). onGeometry, if set,
// is told the geometry as soon as it is known, whether ok or not. On success
// the outcome carries the geometry's numbers and the corrected values.
bool OpenInterleave(PrintProject& project, const InterleaveJob& job, DecodeAhead& decoder,
                    const std::function<void(const InterleaveOpening&)>& onGeometry,
                    InterleaveOpening& opening, InterleaveOutcome& outcome);

// "calcul de l'image j+1" of count and the bar's background.
void ShowViewCaption(ComputeProgress* progress, int j, int count);

// The progress of view j's preparation: the job's bar, and at step 2 (the
// fit done, at most two full-size pictures alive) the next file's decoding.
PrepareProgress ViewStepper(ComputeProgress* progress, DecodeAhead& decoder, int j);

}  // namespace pelorin
