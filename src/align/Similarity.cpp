/*
 * Fits the turn, scale and shift between two working pictures. ORB features are found in each and
 * paired by nearest Hamming descriptor with a ratio test. The pairs are moved into file pixels and
 * fitted by RANSAC to a four-parameter similarity. Inverse and After let callers undo and chain
 * the resulting maps.
 */
#include "Similarity.h"

#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

namespace pelorin::align {

Similarity Similarity::Inverse() const {
    // d is the squared scale; the inverse matrix is the transpose divided by d, and the shift is
    // the original shift sent back through it.
    const double d = a * a + b * b;
    Similarity inv;
    inv.a = a / d;
    inv.b = -b / d;
    inv.tx = -(inv.a * tx - inv.b * ty);
    inv.ty = -(inv.b * tx + inv.a * ty);
    return inv;
}

// Example: a 90° turn (a=0, b=1) after a doubling (a=2, b=0) gives a=0, b=2.
Similarity Similarity::After(const Similarity& first) const {
    Similarity r;
    r.a = a * first.a - b * first.b;
    r.b = b * first.a + a * first.b;
    r.tx = a * first.tx - b * first.ty + tx;
    r.ty = b * first.tx + a * first.ty + ty;
    return r;
}

namespace {

constexpr int kFeatures = 3000;
constexpr int kFewestInliers = 12;
// A match is kept when its best candidate is clearly better than the next.
constexpr float kRatio = 0.8f;

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

Features Detect(const cv::Mat& grey) {
    Features f;
    cv::Ptr<cv::ORB> orb = cv::ORB::create(kFeatures);
    orb->detectAndCompute(grey, cv::noArray(), f.points, f.descriptors);
    return f;
}

}  // namespace

SimilarityFit EstimateSimilarity(const WorkingPicture& from, const WorkingPicture& to) {
    SimilarityFit fit;
    const Features a = Detect(from.grey);
    const Features b = Detect(to.grey);
    // The inlier minimum also serves as the fewest features worth matching.
    if (a.points.size() < kFewestInliers || b.points.size() < kFewestInliers) {
        fit.reason = "too few details to measure a turn or a zoom";
        return fit;
    }
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> pairs;
    matcher.knnMatch(a.descriptors, b.descriptors, pairs, 2);
    // Matched positions in the files' own pixels, so pictures reduced by
    // different factors are compared in one unit.
    std::vector<cv::Point2f> src, dst;
    for (const auto& p : pairs) {
        // Each feature of `from` has its two nearest in `to`; pairs with only one candidate, or an
        // unclear best one, are dropped.
        if (p.size() < 2 || p[0].distance >= kRatio * p[1].distance)
            continue;
        const cv::Point2f& pa = a.points[static_cast<size_t>(p[0].queryIdx)].pt;
        const cv::Point2f& pb = b.points[static_cast<size_t>(p[0].trainIdx)].pt;
        src.emplace_back(static_cast<float>(from.ToFileX(pa.x)),
                         static_cast<float>(from.ToFileY(pa.y)));
        dst.emplace_back(static_cast<float>(to.ToFileX(pb.x)),
                         static_cast<float>(to.ToFileY(pb.y)));
    }
    fit.matches = static_cast<int>(src.size());
    if (fit.matches < kFewestInliers) {
        fit.reason = "too few matching details to measure a turn or a zoom";
        return fit;
    }
    // Two working pixels of tolerance, in file pixels.
    const double threshold = 2.0 / from.scaleX;
    std::vector<uchar> inliers;
    // Rotation, uniform scale and shift only: up to 5000 RANSAC trials at 0.999 confidence, then
    // 20 refining steps on the inliers.
    const cv::Mat m =
        cv::estimateAffinePartial2D(src, dst, inliers, cv::RANSAC, threshold, 5000, 0.999, 20);
    fit.inliers = cv::countNonZero(inliers);
    if (m.empty() || fit.inliers < kFewestInliers) {
        fit.reason = "the details do not agree on a turn or a zoom";
        return fit;
    }
    // The 2x3 result is [a -b tx; b a ty], so the first column gives a and b.
    fit.map.a = m.at<double>(0, 0);
    fit.map.b = m.at<double>(1, 0);
    fit.map.tx = m.at<double>(0, 2);
    fit.map.ty = m.at<double>(1, 2);
    fit.found = true;
    return fit;
}

}  // namespace pelorin::align
