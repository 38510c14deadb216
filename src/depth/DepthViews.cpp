/*
 * Produces print views from a photograph and a depth map. LoadDepthScene reads the map, then the
 * photo, checks that their proportions agree, and fits the depth to the photo. PlanDepthViews
 * settles the view count, the parallax and the key depth. MakeDepthView warps each photo row by
 * the shift ShiftForView gives its index. WriteDepthViews makes and saves the views one by one
 * into a single reused CImage, then writes the project file that lists them and reports the share
 * of hole pixels.
 */
#include "DepthViews.h"

#include <algorithm>
#include <atomic>

#include "DepthDefaults.h"
#include "DepthField.h"
#include "ImageFile.h"
#include "ParallelRows.h"
#include "PathNames.h"
#include "PrintProject.h"
#include "TrueColour.h"

namespace pelorin::depth {
namespace {

std::string SizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

bool LoadDepthScene(const std::string& photoPath, const std::string& depthPath, bool invert,
                    int smoothRadius, DepthScene& scene, std::string& error) {
    // The map first: one that cannot be read is refused before the larger
    // photograph is decoded.
    DepthMap map;
    if (!LoadDepthMap(depthPath, map)) {
        error = "The depth map cannot be read: " + depthPath;
        return false;
    }
    CImage photo;
    if (!LoadImageFile(photoPath, photo)) {
        error = "The photograph cannot be read: " + photoPath;
        return false;
    }
    // The map's own size is checked before any scaling, so a map with other proportions is refused
    // rather than stretched.
    if (!SameProportions(photo.GetWidth(), photo.GetHeight(), map.width, map.height)) {
        error = "The depth map (" + SizeText(map.width, map.height) +
                ") does not have the proportions of the photograph (" +
                SizeText(photo.GetWidth(), photo.GetHeight()) + ").";
        return false;
    }
    // The conversion can yield an empty picture, which is reported as unreadable.
    photo = ToTrueColour(std::move(photo));
    if (photo.IsEmpty()) {
        error = "The photograph cannot be read: " + photoPath;
        return false;
    }
    FieldOptions options;
    options.invert = invert;
    // The radius is held to the range 0 .. kMaxSmoothRadius (50).
    options.smoothRadius = std::clamp(smoothRadius, 0, kMaxSmoothRadius);
    DepthScene loaded;
    // The map's bits and size are recorded before it is moved into FitDepthToPhoto.
    loaded.depthBits = map.sourceBits;
    loaded.depthWidth = map.width;
    loaded.depthHeight = map.height;
    loaded.field = FitDepthToPhoto(std::move(map), photo.GetWidth(), photo.GetHeight(), options);
    loaded.photo = std::move(photo);
    // scene is assigned only here, so each earlier failure leaves it untouched.
    scene = std::move(loaded);
    return true;
}

DepthViewPlan PlanDepthViews(const DepthScene& scene, const DepthViewRequest& request) {
    DepthViewPlan plan;
    // The clamped count (2 .. 99) is the one the default parallax is computed from.
    plan.views = std::clamp(request.views, kMinViews, kMaxViews);
    plan.parallax = request.parallax ? *request.parallax
                                     : DefaultParallax(scene.photo.GetWidth(), plan.views,
                                                       request.lpi, request.printWidthCm);
    // A given key is clamped to 0 .. 255; without one, the key is taken from the field.
    plan.key = request.key ? std::clamp(*request.key, 0.0, 255.0) : CentreKeyDepth(scene.field);
    return plan;
}

uint64_t MakeDepthView(const DepthScene& scene, const DepthViewPlan& plan, int index,
                       CImage& view) {
    const uint32_t width = scene.photo.GetWidth(), height = scene.photo.GetHeight();
    // The view is reallocated only on a size or depth mismatch, so repeated calls with the same
    // view reuse its pixels.
    if (view.GetWidth() != width || view.GetHeight() != height || view.GetBits() != 24)
        view.AllocUninitialised(width, height, 24);
    if (view.IsEmpty())
        return 0;
    // One shift per view. For example, with 8 views the centre is 3.5, so index 0 sits at place
    // -0.5 and index 7 at place 0.5.
    const ViewShift shift = ShiftForView(index, plan.views, plan.parallax, plan.key);
    std::atomic<uint64_t> filled{0};
    ParallelRows(height, size_t{width} * 3, [&](uint32_t begin, uint32_t end) {
        // Each band gets its own WarpScratch and counts its holes locally, then adds them to the
        // atomic total once.
        WarpScratch scratch;
        uint64_t holes = 0;
        for (uint32_t y = begin; y < end; ++y)
            holes +=
                WarpRow(scene.photo.Row(y), scene.field.Row(y), width, shift, view.Row(y), scratch);
        filled += holes;
    });
    return filled;
}

bool WriteDepthViews(const DepthScene& scene, const DepthViewPlan& plan, const std::string& base,
                     const ProjectPrint& print, DepthViewsWritten& written, std::string& error) {
    DepthViewsWritten out;
    out.project = base + ".pip";
    PrintProject project;
    project.mode = kModeZone;
    CImage view;
    uint64_t holes = 0;
    // Each view is made and saved before the next one overwrites the same buffer.
    for (int i = 0; i < plan.views; ++i) {
        holes += MakeDepthView(scene, plan, i, view);
        const std::string path = base + std::to_string(i) + ".bmp";
        // An empty view, meaning the allocation failed, is reported as a file that cannot be
        // created.
        if (view.IsEmpty() || !view.Save(path)) {
            error = "Unable to create file " + path;
            return false;
        }
        out.files.push_back(path);
        ViewEntry entry;
        entry.path = path;
        entry.shortName = ShortNameOf(path);
        // Every view keeps the key depth in place: no alignment to make.
        entry.fixed_x = 0;
        entry.fixed_y = 0;
        project.views.push_back(std::move(entry));
    }
    project.viewCount = static_cast<int>(project.views.size());
    if (!project.SaveProject(out.project, print.widthCm, print.heightCm, print.lpi, 1)) {
        error = "Unable to create file " + out.project;
        return false;
    }
    const double pixels =
        static_cast<double>(scene.photo.GetWidth()) * scene.photo.GetHeight() * plan.views;
    // For example, a 1000x500 photo with 8 views has 4,000,000 pixels, so 40,000 hole pixels give
    // 0.01.
    out.holeShare = pixels > 0 ? holes / pixels : 0.0;
    // written is replaced only after every file and the project have been saved.
    written = std::move(out);
    return true;
}

}  // namespace pelorin::depth
