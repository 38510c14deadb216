#pragma once
// The image painter: draws one image container into a QPainter (a widget, an
// image, a printer page). The picture is scaled without smoothing, each
// source pixel becoming a solid block, because the strips of an interleaved
// picture must never blend. The painter's transform decides the picture's
// size on the device; Show works in the painter's logical units.
#include <QImage>

#include "StdImage.h"

class QPainter;

class CVisualGUI {
  public:
    CVisualGUI() = default;
    explicit CVisualGUI(const CStdImage& image) : m_image(&image) {}

    // Binds the picture Show draws; not owned, it must outlive the binding.
    void SetImage(const CStdImage& image) { m_image = &image; }
    const CStdImage* Image() const { return m_image; }

    // Draws the bound picture from (sourceX, sourceY) into the rectangle
    // (0, 0, trunc(scale * width), trunc(scale * height)) of the surface.
    // Palette pictures draw through their palette (usePalette only matters on
    // palette-based devices, which Qt does not have). Returns false, drawing
    // nothing, when no picture is bound, the picture is empty or the painter
    // is not active.
    bool Show(QPainter& surface, int usePalette = 1, double scale = 1.0, int sourceX = 0,
              int sourceY = 0);

  private:
    const CStdImage* m_image = nullptr;
};

namespace pelorin {

// A QImage showing the container's pixels: 24-bit and 8-bit pictures are
// wrapped without copying (valid while the container lives and is not
// reallocated), 1-bit pictures are expanded to 8 bits. Palette pictures get
// their palette as colour table, padded with black to 256 entries (so every
// index has a colour). A null QImage for an empty container.
QImage ContainerAsQImage(const CStdImage& image);

}  // namespace pelorin
