#pragma once
// The turn and scale between two pictures of one subject (a hand-held
// sequence), from matched corner features and a robust fit that ignores the
// matches that disagree (parallax, moving parts).
#include <cmath>
#include <string>

#include <opencv2/core.hpp>

#include "WorkingPicture.h"

namespace pelorin::align {

// x' = a x - b y + tx, y' = b x + a y + ty: a turn by atan2(b, a) and a scale
// by hypot(a, b), in the files' own pixels.
struct Similarity {
    double a = 1.0;
    double b = 0.0;
    double tx = 0.0;
    double ty = 0.0;

    double Angle() const { return std::atan2(b, a); }
    double Scale() const { return std::hypot(a, b); }
    cv::Point2d Apply(cv::Point2d p) const {
        return {a * p.x - b * p.y + tx, b * p.x + a * p.y + ty};
    }
    Similarity Inverse() const;
    // this after first.
    Similarity After(const Similarity& first) const;
};

struct SimilarityFit {
    bool found = false;
    Similarity map;  // file pixels of the first picture -> of the second
    int matches = 0;
    int inliers = 0;
    std::string reason;
};

// Estimates the similarity taking `from`'s file pixels to `to`'s.
SimilarityFit EstimateSimilarity(const WorkingPicture& from, const WorkingPicture& to);

}  // namespace pelorin::align
