// Automatic alignment measured on views cut from one photograph at known
// shifts, turns and zooms: the answer is known exactly, so every fixed point,
// angle and zoom is checked against it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "AlignViews.h"
#include "ImageFile.h"
#include "PrintProject.h"
#include "StdImage.h"
#include "TrueColour.h"

namespace pelorin::align {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
// Each cut view is 1200 x 800 pixels, so kViewCentre sits at (600, 400), the point about which a
// cut turns and zooms.
constexpr int kViewW = 1200;
constexpr int kViewH = 800;

// A real photograph when the corpus is beside the checkout, else a made
// texture; enlarged so that views can be cut from it anywhere.
cv::Mat BasePicture() {
    // The photograph is looked for under the corpus directory the build passes in; when it is
    // absent or fails to load, the seeded texture in the else branch is used instead and the tests
    // still run.
    const std::string photo =
        std::string(PELORIN_CORPUS_DIR) + "/pcx/Oregon Scientific DS6639 - DSC_0307 - small.pcx";
    cv::Mat base;
    CImage decoded;
    if (fs::exists(photo) && LoadImageFile(photo, decoded)) {
        const CImage colour = ToTrueColour(std::move(decoded));
        // Wraps the true-colour pixels with the picture's own row stride so padded rows are
        // stepped over correctly, then copies them into base so the result outlives colour.
        cv::Mat(static_cast<int>(colour.GetHeight()), static_cast<int>(colour.GetWidth()), CV_8UC3,
                const_cast<uint8_t*>(colour.Data()), colour.GetRowStride())
            .copyTo(base);
    } else {
        // Seed 7 makes the texture identical on every run; the blur turns the uniform noise into
        // smooth gradients, and 40 filled discs of radius 5 to 60 add larger shapes.
        base.create(600, 800, CV_8UC3);
        cv::RNG rng(7);
        rng.fill(base, cv::RNG::UNIFORM, 0, 255);
        cv::GaussianBlur(base, base, cv::Size(0, 0), 2.5);
        for (int i = 0; i < 40; ++i)
            cv::circle(base, {rng.uniform(0, 800), rng.uniform(0, 600)}, rng.uniform(5, 60),
                       cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)),
                       -1);
    }
    // Scales the base to 2000 pixels wide whatever its source: the 800 x 600 texture becomes 2000
    // x 1500, leaving room for a 1200 x 800 view to be shifted by over a hundred pixels before it
    // reaches the edge.
    const double enlarge = 2000.0 / base.cols;
    cv::resize(base, base, cv::Size(), enlarge, enlarge, cv::INTER_CUBIC);
    return base;
}

// How a view is cut from the base: view pixel p shows base pixel
// cB + R(turn) (p - cV) / zoom + shift.
struct Cut {
    // Shifts are in base pixels and the turn is in degrees; a zoom above 1 enlarges, since each
    // view pixel then covers 1 / zoom base pixels.
    double shiftX, shiftY, degrees, zoom;
};

cv::Point2d BaseCentre(const cv::Mat& base) {
    return {base.cols / 2.0, base.rows / 2.0};
}
const cv::Point2d kViewCentre(kViewW / 2.0, kViewH / 2.0);

std::string WriteView(const cv::Mat& base, const Cut& cut, const std::string& name) {
    // Builds the view-to-base matrix of the formula above, hence WARP_INVERSE_MAP; its last column
    // is cB + shift minus the turned, scaled view centre. For the cut {0, 0, 0, 1} on the 2000 x
    // 1500 texture base the matrix is [1 0 400; 0 1 350], so view pixel (0, 0) shows base pixel
    // (400, 350).
    const double t = cut.degrees * kPi / 180.0;
    const double c = std::cos(t) / cut.zoom, s = std::sin(t) / cut.zoom;
    const cv::Point2d cb = BaseCentre(base);
    const cv::Mat m = (cv::Mat_<double>(2, 3) << c, -s,
                       cb.x + cut.shiftX - (c * kViewCentre.x - s * kViewCentre.y), s, c,
                       cb.y + cut.shiftY - (s * kViewCentre.x + c * kViewCentre.y));
    cv::Mat view;
    // Any part of a turned or shifted view that falls outside the base is filled with mirrored
    // content rather than a constant colour.
    cv::warpAffine(base, view, m, cv::Size(kViewW, kViewH), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REFLECT);
    CStdImage picture(kViewW, kViewH, 24);
    // Copied row by row through Row(), 3600 bytes per row; OpenCV's channel order is passed
    // through unchanged, the same for every view.
    for (int y = 0; y < kViewH; ++y)
        std::memcpy(picture.Row(static_cast<uint32_t>(y)), view.ptr(y), kViewW * 3);
    // Every view goes into gtest's temporary directory under its name, which is why each test
    // prefixes its names with its own tag.
    const std::string path = testing::TempDir() + "/" + name;
    EXPECT_TRUE(picture.Save(path));
    return path;
}

// The file pixel of view `cut` that shows what view 0 (cut at no turn, zoom 1,
// shift 0) shows at its file pixel f0.
PointD SamePlace(const Cut& cut, PointD f0) {
    // Inverts the cut: view 0 shows base pixel cB + (f0 - cV), and view `cut` shows that pixel at
    // p = cV + zoom R(-turn)(f0 - cV - shift). For a pure shift of (31.3, -4.7), f0 = (700, 500)
    // maps to (668.7, 504.7).
    const double t = -cut.degrees * kPi / 180.0;
    const double ux = f0.x - kViewCentre.x - cut.shiftX;
    const double uy = f0.y - kViewCentre.y - cut.shiftY;
    return {kViewCentre.x + cut.zoom * (ux * std::cos(t) - uy * std::sin(t)),
            kViewCentre.y + cut.zoom * (ux * std::sin(t) + uy * std::cos(t))};
}

PrintProject MakeProject(const cv::Mat& base, const std::vector<Cut>& cuts,
                         const std::string& tag) {
    PrintProject project;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const std::string name = tag + std::to_string(i) + ".bmp";
        // Every view must load, AddView returning 0; the view index i becomes part of the file
        // name, so views of one project never overwrite each other.
        EXPECT_EQ(project.AddView(WriteView(base, cuts[i], name), name), 0);
    }
    project.mode = kModeFixedPoints;
    return project;
}

void ExpectExactAnswers(const PrintProject& project, const AlignReport& report,
                        const std::vector<Cut>& cuts, bool turned) {
    ASSERT_TRUE(report.ok) << report.message;
    ViewGeometry g0;
    ASSERT_TRUE(
        ViewGeometry::Of(project.views[0], project.previewWidth, project.previewHeight, g0));
    // The report's reference point is in view 0's preview coordinates; turning it into file pixels
    // f0 is what lets every other view's expected point be derived through SamePlace.
    const PointD f0 = g0.PictureFromPreview(report.reference);
    for (size_t i = 1; i < cuts.size(); ++i) {
        SCOPED_TRACE("view " + std::to_string(i));
        // report.views is indexed like project.views, with view 0 as the reference, so the checks
        // start at 1.
        const ViewAlignment& v = report.views[i];
        ASSERT_TRUE(v.found) << v.reason;
        EXPECT_GT(v.score, kLowScore);
        ViewGeometry exact;
        ASSERT_TRUE(
            ViewGeometry::Of(project.views[i], project.previewWidth, project.previewHeight, exact));
        // Only turned runs replace the geometry's angle and zoom with the exact correction;
        // shift-only runs keep the view's geometry as the project holds it. Angles must agree to
        // 0.05 degree.
        if (turned) {
            // The view must be turned back by its cut's turn and scaled by 1 / zoom.
            exact.angle = -cuts[i].degrees * kPi / 180.0;
            exact.zoom = 1.0 / cuts[i].zoom;
            EXPECT_NEAR(v.angle * 180.0 / kPi, exact.angle * 180.0 / kPi, 0.05);
            EXPECT_NEAR((v.zoom + project.views[i].zoom[2]) * 0.5, exact.zoom, 0.002);
        }
        // The expected file pixel is carried back into this view's preview, and the measured point
        // must lie within a quarter of a preview pixel of it.
        const PointD p = exact.PreviewFromPicture(SamePlace(cuts[i], f0));
        EXPECT_NEAR(v.point.x, p.x, 0.25);
        EXPECT_NEAR(v.point.y, p.y, 0.25);
        // Rounded as the project holds it (unless the answer sits on a half).
        if (std::abs(p.x - std::floor(p.x) - 0.5) > 0.25) {
            EXPECT_EQ(v.fixed_x, std::lround(p.x));
        }
        if (std::abs(p.y - std::floor(p.y) - 0.5) > 0.25) {
            EXPECT_EQ(v.fixed_y, std::lround(p.y));
        }
    }
}

class AlignViews : public testing::Test {
  protected:
    // The base is built once for the whole suite, because loading or generating it and enlarging
    // it is the same for every test; the tests only read it.
    static void SetUpTestSuite() { base_ = new cv::Mat(BasePicture()); }
    static void TearDownTestSuite() {
        delete base_;
        base_ = nullptr;
    }
    static cv::Mat* base_;
};
cv::Mat* AlignViews::base_ = nullptr;

TEST_F(AlignViews, FindsShiftsOfUpToATenthOfTheWidthToTheFractionOfAPreviewPixel) {
    // Shifts reach 119.4 pixels, about a tenth of the 1200-pixel width, in both directions, and
    // their fractional parts test sub-pixel accuracy.
    const std::vector<Cut> cuts = {{0, 0, 0, 1},
                                   {31.3, -4.7, 0, 1},
                                   {-87.6, 12.2, 0, 1},
                                   {119.4, -30.8, 0, 1},
                                   {-118.2, 41.9, 0, 1}};
    PrintProject project = MakeProject(*base_, cuts, "shift");
    // The same project is measured afresh around each of three reference points.
    for (const PointD point : {PointD{235, 190}, PointD{120.0, 90.0}, PointD{330.0, 260.0}}) {
        AlignOptions options;
        options.point = point;
        ExpectExactAnswers(project, MeasureAlignment(project, options), cuts, false);
    }
}

TEST_F(AlignViews, MeasuresTurnsAndZoomsOfHandHeldViews) {
    // Turns up to 2 degrees and zooms within 2% either way, combined with shifts, as views taken
    // by hand might differ.
    const std::vector<Cut> cuts = {{0, 0, 0, 1},
                                   {20.2, 5.5, 1.2, 1.015},
                                   {-45.1, -10.3, -2.0, 0.98},
                                   {60.7, 8.9, 0.7, 1.02},
                                   {-12.4, 30.1, 1.9, 0.985}};
    PrintProject project = MakeProject(*base_, cuts, "turn");
    AlignOptions options;
    options.point = PointD{200, 160};
    options.rotation = true;
    options.zoom = true;
    ExpectExactAnswers(project, MeasureAlignment(project, options), cuts, true);
}

TEST_F(AlignViews, AppliedAnswerLinesTheViewsUpOnTheFixedPoint) {
    const std::vector<Cut> cuts = {{0, 0, 0, 1}, {64.6, -21.3, 0, 1}, {-40.2, 17.8, 1.5, 1.01}};
    PrintProject project = MakeProject(*base_, cuts, "apply");
    AlignOptions options;
    options.rotation = true;
    options.zoom = true;
    // Measure, apply the answers, then realign on the fixed points, so the refreshed displays show
    // the views as aligned.
    const AlignReport report = MeasureAlignment(project, options);
    ASSERT_TRUE(report.ok);
    ApplyAlignment(project, report, options);
    project.AlignOnFixedPoints();
    // Around the fixed point every aligned view shows what view 0 shows.
    project.RefreshDisplay(0);
    const CImage first = *project.DisplayOf(0);
    const int fx = project.views[0].fixed_x, fy = project.views[0].fixed_y;
    for (int i = 1; i < project.viewCount; ++i) {
        project.RefreshDisplay(i);
        const CImage& shown = *project.DisplayOf(i);
        double difference = 0;
        int count = 0;
        // The window is 61 x 61 pixels about view 0's fixed point, minus the bands within 6 pixels
        // of its row and column. That leaves 48 x 48 pixels, or 6912 channel values, whose mean
        // absolute difference must stay below 8 of 255.
        for (int y = fy - 30; y <= fy + 30; ++y)
            for (int x = fx - 30; x <= fx + 30; ++x) {
                if (std::abs(x - fx) <= 6 || std::abs(y - fy) <= 6)
                    continue;  // the fixed-point cross
                for (int k = 0; k < 3; ++k)
                    difference += std::abs(first.Row(y)[3 * x + k] - shown.Row(y)[3 * x + k]);
                count += 3;
            }
        EXPECT_LT(difference / count, 8.0) << "view " << i;
    }
}

TEST_F(AlignViews, NamesViewsThatShowSomethingElseInsteadOfAligningThem) {
    // Two pictures unrelated to the base, uniform noise from seed 11 and a flat colour, are added
    // after the two cut views and become views 2 and 3.
    cv::Mat noise(kViewH, kViewW, CV_8UC3), flat(kViewH, kViewW, CV_8UC3, cv::Scalar(90, 120, 150));
    cv::RNG(11).fill(noise, cv::RNG::UNIFORM, 0, 255);
    PrintProject project = MakeProject(*base_, {{0, 0, 0, 1}, {25.5, 3.2, 0, 1}}, "other");
    for (const auto& [name, picture] :
         {std::pair{"noise.bmp", &noise}, std::pair{"flat.bmp", &flat}}) {
        CStdImage view(kViewW, kViewH, 24);
        for (int y = 0; y < kViewH; ++y)
            std::memcpy(view.Row(static_cast<uint32_t>(y)), picture->ptr(y), kViewW * 3);
        const std::string path = testing::TempDir() + "/" + name;
        ASSERT_TRUE(view.Save(path));
        ASSERT_EQ(project.AddView(path, name), 0);
    }
    // Both the shift-only search and the turn-and-zoom search must tell the unrelated views apart.
    for (const bool turned : {false, true}) {
        AlignOptions options;
        options.rotation = options.zoom = turned;
        const AlignReport report = MeasureAlignment(project, options);
        ASSERT_TRUE(report.ok);
        EXPECT_TRUE(report.views[1].found);
        EXPECT_FALSE(report.views[2].found);
        EXPECT_FALSE(report.views[3].found);
        // ViewsToCheck must name the unfound views by the text "view N" and leave out view 1.
        const std::string check = report.ViewsToCheck();
        EXPECT_EQ(check.find("view 1"), std::string::npos) << check;
        EXPECT_NE(check.find("view 2"), std::string::npos) << check;
        EXPECT_NE(check.find("view 3"), std::string::npos) << check;
        // Views not found keep what they had.
        PrintProject copy = project;
        ApplyAlignment(copy, report, options);
        EXPECT_EQ(copy.views[2].fixed_x, project.views[2].fixed_x);
        EXPECT_EQ(copy.views[3].zoom, project.views[3].zoom);
    }
}

TEST_F(AlignViews, RefusesAFlatFirstViewAndProjectsOfOneView) {
    cv::Mat flat(kViewH, kViewW, CV_8UC3, cv::Scalar(40, 40, 40));
    CStdImage view(kViewW, kViewH, 24);
    for (int y = 0; y < kViewH; ++y)
        std::memcpy(view.Row(static_cast<uint32_t>(y)), flat.ptr(y), kViewW * 3);
    const std::string path = testing::TempDir() + "/flat0.bmp";
    ASSERT_TRUE(view.Save(path));
    PrintProject project;
    ASSERT_EQ(project.AddView(path, "flat0.bmp"), 0);
    // A project of one view must be refused; after a real photo is added, the flat first view must
    // still be refused, and the message must say it is flat.
    EXPECT_FALSE(MeasureAlignment(project, {}).ok);
    ASSERT_EQ(project.AddView(WriteView(*base_, {0, 0, 0, 1}, "photo.bmp"), "photo.bmp"), 0);
    const AlignReport report = MeasureAlignment(project, {});
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.message.find("flat"), std::string::npos) << report.message;
}

TEST_F(AlignViews, StopsWhenCancelledAndChangesNothing) {
    PrintProject project =
        MakeProject(*base_, {{0, 0, 0, 1}, {10, 0, 0, 1}, {20, 0, 0, 1}}, "cancel");
    // The flag is set before the call, so measurement is cancelled from the start; applying the
    // cancelled report must leave the fixed points as they were.
    std::atomic<bool> cancel{true};
    const AlignReport report = MeasureAlignment(project, {}, {}, &cancel);
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.ok);
    const int before = project.views[1].fixed_x;
    ApplyAlignment(project, report, {});
    EXPECT_EQ(project.views[1].fixed_x, before);
}

}  // namespace
}  // namespace pelorin::align
