#pragma once
// Finding, in one picture, the place that shows what another picture shows
// around a given point: normalised cross-correlation of a patch, searched
// coarse to fine, refined to a fraction of a pixel.
//
// A patch small against the picture follows the subject under the point
// rather than the background, so a stereo sequence, whose background moves
// against its subject, still matches at the subject.
#include <string>

#include <opencv2/core.hpp>

namespace pelorin::align {

struct PatchMatch {
    bool found = false;
    double x = 0.0;  // the matching point in the searched picture
    double y = 0.0;
    // Correlation of the patch with what was found there, -1 .. 1.
    double score = 0.0;
    std::string reason;  // why nothing was found
};

// Grey-level spread below which a patch holds nothing to match.
inline constexpr double kFlatSpread = 3.0;
// Correlation below which a match is refused as chance.
inline constexpr double kRefusedScore = 0.5;

// Half the side of the patch taken around (x, y): small against the picture
// where the picture has detail there, larger where it is smooth, so that the
// patch holds enough to be found again.
int PatchHalfSide(const cv::Mat& picture, double x, double y);

// True when the patch around (x, y) holds too little contrast to be found.
bool PatchIsFlat(const cv::Mat& picture, double x, double y);

// Looks in `searched` for the point showing what `reference` shows at (x, y),
// no further than radiusX, radiusY from (expectX, expectY). Both pictures are
// CV_8UC1 in the same frame (the searched one already turned and scaled onto
// the reference where needed).
PatchMatch MatchPatch(const cv::Mat& reference, double x, double y, const cv::Mat& searched,
                      double expectX, double expectY, int radiusX, int radiusY);

}  // namespace pelorin::align
