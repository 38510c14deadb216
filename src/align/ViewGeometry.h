#pragma once
// Where a point of a view's picture file appears in the preview of
// "Points fixes", and back.
//
// The preview shows the file fitted into the preview size (AddView), turned
// and zoomed about the preview's centre by the combined "Points fixes" and
// "Selection zone" slots, then displaced by their shifts (RefreshDisplay). The
// alignment measures in the file's own pixels and must answer in those
// preview pixels; this is the one place that converts between the two.
#include <cstdint>

#include "ViewEntry.h"

namespace pelorin::align {

struct PointD {
    double x = 0.0;
    double y = 0.0;
};

// The transform of one view as its preview shows it in the first three modes.
struct ViewGeometry {
    // The file's picture size and the preview's size.
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    int previewWidth = 0;
    int previewHeight = 0;
    // Fit scale of the picture into the preview (preview pixels per picture pixel).
    double fit = 1.0;
    // Combined slots: shift (preview pixels), rotation (radians) and zoom.
    double shiftX = 0.0;
    double shiftY = 0.0;
    double angle = 0.0;
    double zoom = 1.0;

    // The geometry of view as it is now; false when its size is unknown or
    // its zoom is not positive (nothing can be mapped).
    static bool Of(const ViewEntry& view, int previewWidth, int previewHeight, ViewGeometry& out);

    // Picture pixel shown at preview point p, and the preview point that
    // shows picture pixel f.
    PointD PictureFromPreview(PointD p) const;
    PointD PreviewFromPicture(PointD f) const;
};

// The fit scale AddView uses for a picture of w x h in a W x H preview: the
// whole picture fits.
double FitScale(uint32_t w, uint32_t h, int previewWidth, int previewHeight);

}  // namespace pelorin::align
