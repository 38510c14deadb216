#include "PointMatch.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace pelorin::align {

namespace {

// The patch's rectangle around (cx, cy), kept inside the picture.
cv::Rect PatchRect(const cv::Mat& picture, int cx, int cy, int half) {
    const cv::Rect wanted(cx - half, cy - half, 2 * half + 1, 2 * half + 1);
    return wanted & cv::Rect(0, 0, picture.cols, picture.rows);
}

double Spread(const cv::Mat& region) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(region, mean, deviation);
    return deviation[0];
}

// Offset of the peak's true position from its pixel along one axis, from the
// parabola through the peak and its two neighbours.
double ParabolaOffset(float before, float peak, float after) {
    const double curvature = static_cast<double>(before) - 2.0 * peak + after;
    if (curvature >= 0.0)
        return 0.0;
    return std::clamp((static_cast<double>(before) - after) / (2.0 * curvature), -0.5, 0.5);
}

struct Peak {
    cv::Point at;
    double value = -1.0;
};

// Correlates patch with the part of picture where its top-left corner may lie
// (the rectangle `corners`, clipped so the patch stays inside).
bool Correlate(const cv::Mat& picture, const cv::Mat& patch, cv::Rect corners, cv::Mat& scores,
               cv::Point& origin) {
    const cv::Rect allowed(0, 0, picture.cols - patch.cols + 1, picture.rows - patch.rows + 1);
    corners &= allowed;
    if (corners.width <= 0 || corners.height <= 0)
        return false;
    const cv::Rect region(corners.x, corners.y, corners.width + patch.cols - 1,
                          corners.height + patch.rows - 1);
    cv::matchTemplate(picture(region), patch, scores, cv::TM_CCOEFF_NORMED);
    origin = corners.tl();
    return true;
}

Peak BestOf(const cv::Mat& scores) {
    Peak best;
    cv::minMaxLoc(scores, nullptr, &best.value, nullptr, &best.at);
    return best;
}

}  // namespace

// How well the patch fixes a position in both directions: the ratio of the
// weaker to the stronger direction of its grey-level gradients (0 along a
// straight edge, which a patch can slide along unnoticed; 1 for texture).
double TwoWayDetail(const cv::Mat& patch) {
    cv::Mat gx, gy;
    cv::Sobel(patch, gx, CV_32F, 1, 0);
    cv::Sobel(patch, gy, CV_32F, 0, 1);
    const double sxx = gx.dot(gx), syy = gy.dot(gy), sxy = gx.dot(gy);
    const double mean = (sxx + syy) / 2.0;
    const double spread = std::sqrt((sxx - syy) * (sxx - syy) / 4.0 + sxy * sxy);
    return mean > 0.0 ? (mean - spread) / (mean + spread) : 0.0;
}

int PatchHalfSide(const cv::Mat& picture, double x, double y) {
    // A patch is grown until it holds this much contrast and detail in both
    // directions, or reaches the largest size.
    constexpr double kDetailedSpread = 12.0;
    constexpr double kTwoWay = 0.2;
    const int shorter = std::min(picture.cols, picture.rows);
    const int largest = std::max(8, static_cast<int>(shorter * 0.12));
    int half = std::clamp(static_cast<int>(std::lround(shorter * 0.04)), 8, largest);
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    while (half < largest) {
        const cv::Rect rect = PatchRect(picture, cx, cy, half);
        if (rect.width >= 5 && rect.height >= 5 && Spread(picture(rect)) >= kDetailedSpread &&
            TwoWayDetail(picture(rect)) >= kTwoWay)
            break;
        half = std::min(largest, half * 3 / 2);
    }
    return half;
}

bool PatchIsFlat(const cv::Mat& picture, double x, double y) {
    const cv::Rect rect = PatchRect(picture, static_cast<int>(std::lround(x)),
                                    static_cast<int>(std::lround(y)), PatchHalfSide(picture, x, y));
    return rect.width < 5 || rect.height < 5 || Spread(picture(rect)) < kFlatSpread;
}

PatchMatch MatchPatch(const cv::Mat& reference, double x, double y, const cv::Mat& searched,
                      double expectX, double expectY, int radiusX, int radiusY) {
    PatchMatch result;
    const int half = PatchHalfSide(reference, x, y);
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    const cv::Rect patchRect = PatchRect(reference, cx, cy, half);
    if (patchRect.width < 5 || patchRect.height < 5 || patchRect.width > searched.cols ||
        patchRect.height > searched.rows) {
        result.reason = "the point lies outside the picture";
        return result;
    }
    const cv::Mat patch = reference(patchRect);
    if (Spread(patch) < kFlatSpread) {
        result.reason = "nothing to match: the first view is flat around the point";
        return result;
    }
    // Where the patch's top-left corner would be if the pictures agreed.
    const double offsetX = x - patchRect.x;
    const double offsetY = y - patchRect.y;
    const int expectCornerX = static_cast<int>(std::lround(expectX - offsetX));
    const int expectCornerY = static_cast<int>(std::lround(expectY - offsetY));

    // Coarse: both pictures reduced until the patch is about 16 pixels wide.
    int levels = 0;
    while ((half >> levels) > 12 && levels < 3)
        ++levels;
    cv::Mat smallRef = reference, smallSearched = searched;
    for (int i = 0; i < levels; ++i) {
        cv::pyrDown(smallRef, smallRef);
        cv::pyrDown(smallSearched, smallSearched);
    }
    const int f = 1 << levels;
    const cv::Rect smallPatchRect(patchRect.x / f, patchRect.y / f,
                                  std::max(3, patchRect.width / f),
                                  std::max(3, patchRect.height / f));
    const cv::Rect smallPatchInside = smallPatchRect & cv::Rect(0, 0, smallRef.cols, smallRef.rows);
    const cv::Mat smallPatch = smallRef(smallPatchInside);
    const cv::Rect coarseCorners(expectCornerX / f - radiusX / f - 1,
                                 expectCornerY / f - radiusY / f - 1, 2 * (radiusX / f) + 3,
                                 2 * (radiusY / f) + 3);
    cv::Mat scores;
    cv::Point origin;
    if (!Correlate(smallSearched, smallPatch, coarseCorners, scores, origin)) {
        result.reason = "the place to search lies outside the view";
        return result;
    }
    const cv::Rect searchedArea(origin.x * f, origin.y * f, (scores.cols + smallPatch.cols) * f,
                                (scores.rows + smallPatch.rows) * f);
    if (Spread(searched(searchedArea & cv::Rect(0, 0, searched.cols, searched.rows))) <
        kFlatSpread) {
        result.reason = "nothing to match: the view is flat there";
        return result;
    }
    const Peak coarse = BestOf(scores);

    // Fine: the full pictures, a few pixels around the coarse answer.
    // The reduced patch starts at most f - 1 pixels before the full one.
    const int fineX = (origin.x + coarse.at.x) * f + (patchRect.x - smallPatchInside.x * f);
    const int fineY = (origin.y + coarse.at.y) * f + (patchRect.y - smallPatchInside.y * f);
    const int margin = f + 2;
    const cv::Rect fineCorners(fineX - margin, fineY - margin, 2 * margin + 1, 2 * margin + 1);
    if (!Correlate(searched, patch, fineCorners, scores, origin)) {
        result.reason = "the place to search lies outside the view";
        return result;
    }
    const Peak fine = BestOf(scores);
    double dx = 0.0, dy = 0.0;
    if (fine.at.x > 0 && fine.at.x + 1 < scores.cols)
        dx = ParabolaOffset(scores.at<float>(fine.at.y, fine.at.x - 1),
                            scores.at<float>(fine.at.y, fine.at.x),
                            scores.at<float>(fine.at.y, fine.at.x + 1));
    if (fine.at.y > 0 && fine.at.y + 1 < scores.rows)
        dy = ParabolaOffset(scores.at<float>(fine.at.y - 1, fine.at.x),
                            scores.at<float>(fine.at.y, fine.at.x),
                            scores.at<float>(fine.at.y + 1, fine.at.x));
    result.score = fine.value;
    if (!(fine.value >= kRefusedScore)) {
        result.reason = "no match: the view does not show what the first view shows there";
        return result;
    }
    result.found = true;
    result.x = origin.x + fine.at.x + dx + offsetX;
    result.y = origin.y + fine.at.y + dy + offsetY;
    return result;
}

}  // namespace pelorin::align
