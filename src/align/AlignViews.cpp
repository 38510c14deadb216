#include "AlignViews.h"

#include <cmath>
#include <cstdio>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "PointMatch.h"
#include "Similarity.h"
#include "WorkingPicture.h"

namespace pelorin::align {

namespace {

// A turn or zoom further than this from view 0's is taken for a failed
// measurement rather than applied.
constexpr double kLargestTurn = 0.35;  // radians, about 20 degrees
constexpr double kLargestZoomRatio = 1.5;
// Share of the working picture searched on each side of where the point
// would be if the views agreed: shifts of a tenth of the width and more.
constexpr double kSearchShare = 0.15;

// The similarity that takes view 0's file pixels to view i's as the previews
// show them now: a point lands on the same preview pixel in both.
Similarity AsPreviewsShowThem(const ViewGeometry& from, const ViewGeometry& to) {
    auto map = [&](double x, double y) {
        const PointD p = to.PictureFromPreview(from.PreviewFromPicture({x, y}));
        return cv::Point2d(p.x, p.y);
    };
    const cv::Point2d origin = map(0.0, 0.0);
    const cv::Point2d unit = map(1.0, 0.0);
    Similarity s;
    s.a = unit.x - origin.x;
    s.b = unit.y - origin.y;
    s.tx = origin.x;
    s.ty = origin.y;
    return s;
}

// The affine map from `ref`'s working pixels to `pic`'s, through the files'
// own pixels related by `files`.
cv::Mat WorkingMap(const WorkingPicture& ref, const WorkingPicture& pic, const Similarity& files) {
    // working = (file + 0.5) * scale - 0.5, per axis.
    const double ia = 1.0 / ref.scaleX, ib = 1.0 / ref.scaleY;
    const double ic = 0.5 / ref.scaleX - 0.5, id = 0.5 / ref.scaleY - 0.5;
    // file0 = (ia x + ic, ib y + id); file_i = files(file0); working_i = scale * (file_i + 0.5) -
    // 0.5.
    cv::Mat m(2, 3, CV_64F);
    m.at<double>(0, 0) = pic.scaleX * files.a * ia;
    m.at<double>(0, 1) = -pic.scaleX * files.b * ib;
    m.at<double>(0, 2) = pic.scaleX * (files.a * ic - files.b * id + files.tx + 0.5) - 0.5;
    m.at<double>(1, 0) = pic.scaleY * files.b * ia;
    m.at<double>(1, 1) = pic.scaleY * files.a * ib;
    m.at<double>(1, 2) = pic.scaleY * (files.b * ic + files.a * id + files.ty + 0.5) - 0.5;
    return m;
}

bool InsidePreview(int32_t x, int32_t y, int w, int h) {
    // The rule of SetFixedPoint: strictly inside the preview.
    return x > 0 && x < w - 1 && y > 0 && y < h - 1;
}

PointD DefaultPoint(const PrintProject& project) {
    const ViewEntry& v0 = project.views[0];
    PointD p{static_cast<double>(v0.fixed_x), static_cast<double>(v0.fixed_y)};
    const bool atCentre =
        v0.fixed_x == project.previewWidth / 2 && v0.fixed_y == project.previewHeight / 2;
    const auto& z = project.sub;
    if (atCentre && z[2] > z[0] && z[3] > z[1])
        p = {(z[0] + z[2]) / 2.0, (z[1] + z[3]) / 2.0};
    return p;
}

struct Reference {
    ViewGeometry geometry;
    WorkingPicture picture;
    PointD file;     // the followed point in view 0's file
    PointD working;  // and in its working picture
};

// The view brought onto view 0's working frame through `files`, so the patch
// compares like with like, and the match found in that frame. A second pass,
// with the view moved by what the first found, measures what is left: the
// sub-pixel estimate is unbiased only near a whole-pixel offset.
PatchMatch MatchOnReference(const Reference& ref, const WorkingPicture& picture,
                            const Similarity& files) {
    const cv::Mat map = WorkingMap(ref.picture, picture, files);
    const cv::Size size = ref.picture.grey.size();
    cv::Mat onReference;
    cv::warpAffine(picture.grey, onReference, map, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    const int rx = static_cast<int>(size.width * kSearchShare);
    const int ry = static_cast<int>(size.height * kSearchShare);
    const double x = ref.working.x, y = ref.working.y;
    PatchMatch match = MatchPatch(ref.picture.grey, x, y, onReference, x, y, rx, ry);
    if (!match.found)
        return match;
    const double dx = match.x - x, dy = match.y - y;
    cv::Mat moved = map.clone();
    moved.at<double>(0, 2) += map.at<double>(0, 0) * dx + map.at<double>(0, 1) * dy;
    moved.at<double>(1, 2) += map.at<double>(1, 0) * dx + map.at<double>(1, 1) * dy;
    cv::warpAffine(picture.grey, onReference, moved, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    const PatchMatch again = MatchPatch(ref.picture.grey, x, y, onReference, x, y, 2, 2);
    if (again.found) {
        match.x = again.x + dx;
        match.y = again.y + dy;
        match.score = again.score;
    }
    return match;
}

ViewAlignment AlignOne(const PrintProject& project, const ViewEntry& view, const Reference& ref,
                       const AlignOptions& options) {
    ViewAlignment out;
    out.angle = view.angle[1];
    out.zoom = view.zoom[1];
    ViewGeometry geometry;
    WorkingPicture picture;
    if (!ViewGeometry::Of(view, project.previewWidth, project.previewHeight, geometry) ||
        !LoadWorkingPicture(view.path, picture)) {
        out.reason = "Loading failed";
        return out;
    }
    Similarity files = AsPreviewsShowThem(ref.geometry, geometry);
    ViewGeometry aligned = geometry;
    if (options.rotation || options.zoom) {
        const SimilarityFit fit = EstimateSimilarity(ref.picture, picture);
        const double zoom =
            fit.found ? ref.geometry.zoom * ref.geometry.fit / (geometry.fit * fit.map.Scale())
                      : 0.0;
        const double turn = fit.found ? fit.map.Angle() : 0.0;
        if (!fit.found || std::abs(turn) > kLargestTurn ||
            zoom > ref.geometry.zoom * kLargestZoomRatio ||
            zoom < ref.geometry.zoom / kLargestZoomRatio) {
            out.reason = fit.found ? "the turn or zoom measured is implausible" : fit.reason;
            return out;
        }
        files = fit.map;
        if (options.rotation)
            aligned.angle = ref.geometry.angle + turn;
        if (options.zoom)
            aligned.zoom = zoom;
    }
    const PatchMatch match = MatchOnReference(ref, picture, files);
    out.score = match.score;
    if (!match.found) {
        out.reason = match.reason;
        return out;
    }
    const cv::Point2d inView =
        files.Apply({ref.picture.ToFileX(match.x), ref.picture.ToFileY(match.y)});
    out.point = aligned.PreviewFromPicture({inView.x, inView.y});
    out.fixed_x = static_cast<int32_t>(std::lround(out.point.x));
    out.fixed_y = static_cast<int32_t>(std::lround(out.point.y));
    if (!InsidePreview(out.fixed_x, out.fixed_y, project.previewWidth, project.previewHeight)) {
        out.reason = "the matching point lies outside the preview";
        return out;
    }
    if (options.rotation)
        out.angle = static_cast<float>(aligned.angle - view.angle[2]);
    if (options.zoom)
        out.zoom = static_cast<float>(2.0 * aligned.zoom - view.zoom[2]);
    out.found = true;
    return out;
}

}  // namespace

std::string AlignReport::ViewsToCheck() const {
    std::string list;
    char text[160];
    for (size_t i = 1; i < views.size(); ++i) {
        const ViewAlignment& v = views[i];
        if (v.found && v.score >= kLowScore)
            continue;
        if (v.found)
            std::snprintf(text, sizeof text, "view %zu (score %.2f)", i, v.score);
        else
            std::snprintf(text, sizeof text, "view %zu (%s)", i, v.reason.c_str());
        list += (list.empty() ? "" : ", ") + std::string(text);
    }
    return list;
}

AlignReport MeasureAlignment(const PrintProject& project, const AlignOptions& options,
                             const AlignProgress& progress, const std::atomic<bool>* cancel) {
    AlignReport report;
    const int n = project.viewCount;
    if (n < 2) {
        report.message = "Automatic alignment needs at least two views";
        return report;
    }
    report.views.resize(static_cast<size_t>(n));
    Reference ref;
    const ViewEntry& v0 = project.views[0];
    if (!ViewGeometry::Of(v0, project.previewWidth, project.previewHeight, ref.geometry) ||
        !LoadWorkingPicture(v0.path, ref.picture)) {
        report.message = "Loading failed: " + v0.path;
        return report;
    }
    report.reference = options.point.value_or(DefaultPoint(project));
    ref.file = ref.geometry.PictureFromPreview(report.reference);
    ref.working = {ref.picture.ToWorkingX(ref.file.x), ref.picture.ToWorkingY(ref.file.y)};
    if (ref.working.x < 0 || ref.working.y < 0 || ref.working.x > ref.picture.grey.cols - 1 ||
        ref.working.y > ref.picture.grey.rows - 1) {
        report.message = "The point to follow lies outside the first view's picture";
        return report;
    }
    if (PatchIsFlat(ref.picture.grey, ref.working.x, ref.working.y)) {
        report.message = "Nothing to match: the first view is flat around the point";
        return report;
    }
    ViewAlignment& first = report.views[0];
    first.found = true;
    first.point = report.reference;
    first.fixed_x = static_cast<int32_t>(std::lround(report.reference.x));
    first.fixed_y = static_cast<int32_t>(std::lround(report.reference.y));
    first.angle = v0.angle[1];
    first.zoom = v0.zoom[1];
    first.score = 1.0;

    std::atomic<int> done{0};
    std::atomic<bool> stopped{false};
    // Each view is decoded and measured on its own; OpenCV's pool spreads
    // them over the cores.
    cv::parallel_for_(
        cv::Range(1, n),
        [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                if (cancel && cancel->load()) {
                    stopped = true;
                    return;
                }
                report.views[static_cast<size_t>(i)] =
                    AlignOne(project, project.views[static_cast<size_t>(i)], ref, options);
                const int count = ++done;
                if (progress)
                    progress(count, n - 1);
            }
        },
        n - 1);
    if (stopped || (cancel && cancel->load())) {
        report.cancelled = true;
        report.message = "Automatic alignment cancelled";
        return report;
    }
    report.ok = true;
    return report;
}

void ApplyAlignment(PrintProject& project, const AlignReport& report, const AlignOptions& options) {
    if (!report.ok || report.cancelled ||
        report.views.size() != static_cast<size_t>(project.viewCount))
        return;
    if (options.point)
        project.SetFixedPoint(0, report.views[0].fixed_x, report.views[0].fixed_y);
    for (int i = 1; i < project.viewCount; ++i) {
        const ViewAlignment& v = report.views[static_cast<size_t>(i)];
        if (!v.found)
            continue;
        ViewEntry& view = project.views[static_cast<size_t>(i)];
        if (options.rotation)
            view.angle[1] = v.angle;
        if (options.zoom)
            view.zoom[1] = v.zoom;
        project.SetFixedPoint(i, v.fixed_x, v.fixed_y);
    }
}

}  // namespace pelorin::align
