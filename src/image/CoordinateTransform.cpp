/*
 * Resamples a CStdImage about a centre, with or without rotation, using the kernels in
 * ResampleKernels. The class methods and the window functions both build a Request and go through
 * the same two checking helpers. Each helper checks the source, allocates a fresh result and moves
 * it into dest only after the kernel has run. The window variants also put the window's origin and
 * the full result's half sizes into the Request, so the kernels make only that part of the full
 * result. The class methods add a located error on top of the helpers' messages.
 */
#include "CoordinateTransform.h"

#include <string>

#include "IplMessage.h"
#include "ResampleKernels.h"

namespace {

using pelorin::resample::Bounds;
using pelorin::resample::Request;

// Allocates the destination for a resampling of source, or reports why not.
// The destination gets the source's depth and palette; every pixel is written
// by the kernels.
bool AllocateDestination(const CStdImage& source, CStdImage& out, int newWidth, int newHeight) {
    // A non-positive size allocates nothing; the helper then returns false with no message, and
    // dest keeps its old content.
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    // An uninitialised buffer is enough because the kernels write each pixel. Copying the palette
    // keeps an 8-bit source's indices showing the same colours.
    if (!out.AllocUninitialised(uint32_t(newWidth), uint32_t(newHeight), source.GetBits()))
        return false;
    out.SetPalette(source.GetPalette());
    return true;
}

bool k_ScaleFixed(const CStdImage& source, CStdImage& dest, int newWidth, int newHeight,
                  const Request& r) {
    if (source.IsEmpty()) {
        ipl::k_ShowMessage(ipl::kWarning, "k_ScaleFixed() Source image is empty - doing nothing");
        return false;
    }
    // Only 8 and 24 bits reach the separable kernel here; the rotating path also takes 1 bit.
    if (source.GetBits() != 8 && source.GetBits() != 24) {
        ipl::k_ShowMessage(ipl::kError, "k_ScaleFixed() Number of bits per pixel=" +
                                            std::to_string(source.GetBits()) + " not supported");
        return false;
    }
    CStdImage out;
    if (!AllocateDestination(source, out, newWidth, newHeight))
        return false;
    // Plain scaling uses the kTruncated inside test. The rotating entry point's identity shortcut
    // uses kReal, so the two keep their own edge behaviour even though they share this kernel.
    pelorin::resample::ScaleSeparable(source, out, r, Bounds::kTruncated);
    dest = std::move(out);  // source may be dest: replaced only now
    return true;
}

bool k_ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, int newWidth, int newHeight,
                           const Request& r) {
    if (source.IsEmpty()) {
        ipl::k_ShowMessage(ipl::kWarning,
                           "k_ScaleAndRotateFixed() Source image is empty - doing nothing");
        return false;
    }
    const uint16_t bits = source.GetBits();
    if (bits != 1 && bits != 8 && bits != 24) {
        ipl::k_ShowMessage(ipl::kError, "k_ScaleAndRotateFixed() Number of bits per pixel=" +
                                            std::to_string(bits) + " not supported");
        return false;
    }
    CStdImage out;
    if (!AllocateDestination(source, out, newWidth, newHeight))
        return false;
    // Without rotation the positions are those of plain scaling, which has a
    // faster kernel; only the inside test differs.
    if (bits != 1 && pelorin::resample::RotationIsIdentity(r.angle))
        pelorin::resample::ScaleSeparable(source, out, r, Bounds::kReal);
    else
        pelorin::resample::ScaleRotate(source, out, r);
    // As in k_ScaleFixed, dest is assigned only after the kernel has run, so source and dest may
    // be the same container.
    dest = std::move(out);
    return true;
}

}  // namespace

bool CCoordinateTransform::ScaleFixed(const CStdImage& source, CStdImage& dest, double cx,
                                      double cy, int newWidth, int newHeight, double scaleX,
                                      double scaleY, uint32_t background) {
    const Request r{cx, cy, scaleX, scaleY, 0.0, background};
    if (k_ScaleFixed(source, dest, newWidth, newHeight, r))
        return true;
    // The helpers have already reported an empty source or a bad depth; this adds a located error
    // naming the public entry point.
    IPL_LOCATED_MESSAGE(ipl::kError, "CCoordinateTransform::ScaleFixed()", "Failed scaling");
    return false;
}

bool CCoordinateTransform::ScaleAndRotateFixed(const CStdImage& source, CStdImage& dest, double cx,
                                               double cy, int newWidth, int newHeight,
                                               double scaleX, double scaleY, double angle,
                                               uint32_t background) {
    const Request r{cx, cy, scaleX, scaleY, angle, background};
    if (k_ScaleAndRotateFixed(source, dest, newWidth, newHeight, r))
        return true;
    IPL_LOCATED_MESSAGE(ipl::kError, "CCoordinateTransform::ScaleAndRotateFixed()",
                        "Failed scaling and rotating");
    return false;
}

namespace pelorin {

namespace {

bool ValidWindow(const ResampleWindow& w) {
    // The sums are taken in 64 bits so that x0 + width cannot overflow int. For example, x0 = 100
    // and width = 50 need fullWidth >= 150; an empty window is rejected.
    return w.width > 0 && w.height > 0 && w.x0 >= 0 && w.y0 >= 0 &&
           int64_t{w.x0} + w.width <= w.fullWidth && int64_t{w.y0} + w.height <= w.fullHeight;
}

Request WindowRequest(double cx, double cy, const ResampleWindow& w, double scaleX, double scaleY,
                      double angle, uint32_t background) {
    Request r{cx, cy, scaleX, scaleY, angle, background};
    r.originX = w.x0;
    r.originY = w.y0;
    // Integer division: a fullWidth of 101 gives halfWidth 50, the same truncation as newWidth/2
    // in the full-result formula.
    r.halfWidth = w.fullWidth / 2;
    r.halfHeight = w.fullHeight / 2;
    return r;
}

}  // namespace

bool ScaleWindow(const CStdImage& source, CStdImage& dest, double cx, double cy,
                 const ResampleWindow& window, double scaleX, double scaleY, uint32_t background) {
    // The window is checked first, so a window outside the result returns false before the source
    // is examined and without any message.
    return ValidWindow(window) &&
           k_ScaleFixed(source, dest, window.width, window.height,
                        WindowRequest(cx, cy, window, scaleX, scaleY, 0.0, background));
}

bool ScaleAndRotateWindow(const CStdImage& source, CStdImage& dest, double cx, double cy,
                          const ResampleWindow& window, double scaleX, double scaleY, double angle,
                          uint32_t background) {
    // Same short-circuit as ScaleWindow, followed by the rotating path's checks and the
    // identity-angle shortcut.
    return ValidWindow(window) &&
           k_ScaleAndRotateFixed(source, dest, window.width, window.height,
                                 WindowRequest(cx, cy, window, scaleX, scaleY, angle, background));
}

}  // namespace pelorin
