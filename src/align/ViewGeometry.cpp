#include "ViewGeometry.h"

#include <cmath>

namespace pelorin::align {

double FitScale(uint32_t w, uint32_t h, int previewWidth, int previewHeight) {
    const double W = previewWidth;
    const double H = previewHeight;
    return (W / H >= static_cast<double>(w) / h) ? H / h : W / w;
}

bool ViewGeometry::Of(const ViewEntry& view, int previewWidth, int previewHeight,
                      ViewGeometry& out) {
    if (view.pictureWidth == 0 || view.pictureHeight == 0 || previewWidth <= 0 ||
        previewHeight <= 0)
        return false;
    ViewGeometry g;
    g.pictureWidth = view.pictureWidth;
    g.pictureHeight = view.pictureHeight;
    g.previewWidth = previewWidth;
    g.previewHeight = previewHeight;
    g.fit = FitScale(view.pictureWidth, view.pictureHeight, previewWidth, previewHeight);
    // The first three modes show slots 1 and 2 together (the zoom as their mean).
    g.shiftX = static_cast<double>(view.posx[1]) + view.posx[2];
    g.shiftY = static_cast<double>(view.posy[1]) + view.posy[2];
    g.angle = static_cast<double>(view.angle[1]) + view.angle[2];
    g.zoom = (static_cast<double>(view.zoom[1]) + view.zoom[2]) * 0.5;
    if (!(g.zoom > 0.0))
        return false;
    out = g;
    return true;
}

// Preview centre and picture centre are taken as the resampling takes them:
// integer halves.
PointD ViewGeometry::PictureFromPreview(PointD p) const {
    const double cx = previewWidth / 2;
    const double cy = previewHeight / 2;
    // The displacement reads each pixel from (x + dx, y + dy).
    const double ux = p.x + shiftX - cx;
    const double uy = p.y + shiftY - cy;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Turned and zoomed about the centre into the fitted picture.
    const double sx = (ux * c - uy * s) / zoom;
    const double sy = (uy * c + ux * s) / zoom;
    return {sx / fit + static_cast<double>(pictureWidth / 2),
            sy / fit + static_cast<double>(pictureHeight / 2)};
}

PointD ViewGeometry::PreviewFromPicture(PointD f) const {
    const double cx = previewWidth / 2;
    const double cy = previewHeight / 2;
    const double sx = (f.x - static_cast<double>(pictureWidth / 2)) * fit;
    const double sy = (f.y - static_cast<double>(pictureHeight / 2)) * fit;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The inverse turn: R(-angle) times zoom.
    const double ux = (sx * c + sy * s) * zoom;
    const double uy = (sy * c - sx * s) * zoom;
    return {ux + cx - shiftX, uy + cy - shiftY};
}

}  // namespace pelorin::align
