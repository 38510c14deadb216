#pragma once
// Automatic alignment of a project's views on its first view: for each view,
// the point that shows what view 0 shows at its fixed point, and when asked
// the turn and the zoom that bring the view onto view 0, in the terms the
// user works in ("Points fixes": fixed points, slot 1's rotation and zoom).
//
// Nothing in the project changes while the views are measured; the caller
// applies the answer (ApplyAlignment) once it is complete.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PrintProject.h"
#include "ViewGeometry.h"

namespace pelorin::align {

struct AlignOptions {
    // The point of view 0 to follow, in preview pixels; by default view 0's
    // fixed point (the centre of the zone when a zone is set and the fixed
    // point was never moved from the picture's centre).
    std::optional<PointD> point;
    bool rotation = false;  // also turn each view onto view 0
    bool zoom = false;      // also scale each view onto view 0
};

// Correlation under which a found match is named to the user for checking.
inline constexpr double kLowScore = 0.8;

struct ViewAlignment {
    bool found = false;
    // The matching point in the view's preview (once its turn and zoom are
    // applied), exactly and as the project holds it.
    PointD point;
    int32_t fixed_x = 0;
    int32_t fixed_y = 0;
    // Slot 1's rotation (radians) and zoom as they are to be stored.
    float angle = 0.0f;
    float zoom = 1.0f;
    double score = 0.0;  // correlation at the match, -1 .. 1 (1 for view 0)
    std::string reason;  // why the view was not aligned
};

struct AlignReport {
    bool ok = false;  // false: nothing can be aligned (message says why)
    bool cancelled = false;
    std::string message;
    PointD reference;                  // the followed point of view 0, preview pixels
    std::vector<ViewAlignment> views;  // one per view, view 0 first

    // "view 3 (score 0.62), view 5 (no match ...)": the views to check, or "".
    std::string ViewsToCheck() const;
};

// Called from worker threads as views are done.
using AlignProgress = std::function<void(int done, int total)>;

// Measures every view against view 0. The project is only read. cancel, when
// given and set, stops the work; the report is then marked cancelled.
AlignReport MeasureAlignment(const PrintProject& project, const AlignOptions& options,
                             const AlignProgress& progress = {},
                             const std::atomic<bool>* cancel = nullptr);

// Stores a complete report's fixed points (and, as asked, slot 1's rotation
// and zoom) into the views it found; views not found keep their values.
void ApplyAlignment(PrintProject& project, const AlignReport& report, const AlignOptions& options);

}  // namespace pelorin::align
