#pragma once
// Views of a 3D print from one photograph and its depth map: the photograph
// and the map are read and checked first (nothing is written for a pair that
// does not fit), then the views are made one at a time, each written before
// the next is made, with the project that names them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DepthMap.h"
#include "DepthWarp.h"
#include "StdImage.h"

namespace pelorin::depth {

inline constexpr int kMinViews = 2;
inline constexpr int kMaxViews = 99;
inline constexpr int kDefaultViews = 8;
inline constexpr int kMaxSmoothRadius = 50;

// A photograph with its depth at the photograph's size.
struct DepthScene {
    CImage photo;    // 24-bit
    DepthMap field;  // photo's size, near high
    int depthBits = 8;
    uint32_t depthWidth = 0, depthHeight = 0;  // the map's own size
};

// Reads and checks both files. False with the reason in error (words for the
// user) when either cannot be read or their proportions differ by more than
// 1 %; scene is then unchanged.
bool LoadDepthScene(const std::string& photoPath, const std::string& depthPath, bool invert,
                    int smoothRadius, DepthScene& scene, std::string& error);

// What the views are made with; unset values take the defaults of
// DepthDefaults.h.
struct DepthViewRequest {
    int views = kDefaultViews;
    std::optional<double> parallax;  // pixels
    std::optional<double> key;       // 0 .. 255
    float lpi = 62.4f;               // the print the defaults are made for
    float printWidthCm = 14.0f;
};

struct DepthViewPlan {
    int views = kDefaultViews;
    double parallax = 0.0;
    double key = 0.0;
};

DepthViewPlan PlanDepthViews(const DepthScene& scene, const DepthViewRequest& request);

// View index of the plan into view (24-bit, the photograph's size; its pixels
// are reused when it has that size already). Returns the pixels filled as holes.
uint64_t MakeDepthView(const DepthScene& scene, const DepthViewPlan& plan, int index, CImage& view);

struct DepthViewsWritten {
    std::vector<std::string> files;  // base0.bmp, base1.bmp, ...
    std::string project;             // base.pip
    double holeShare = 0.0;          // pixels filled as holes over all pixels of all views
};

// The print the project file describes, so that loading it keeps the
// window's print settings.
struct ProjectPrint {
    float widthCm = 14.0f;
    float heightCm = 10.0f;
    float lpi = 62.4f;
};

// Writes base<i>.bmp for every view and base.pip naming them, ready for the
// selection zone (mode 2). False with the reason in error when a file cannot
// be written; the files written before it stay.
bool WriteDepthViews(const DepthScene& scene, const DepthViewPlan& plan, const std::string& base,
                     const ProjectPrint& print, DepthViewsWritten& written, std::string& error);

}  // namespace pelorin::depth
