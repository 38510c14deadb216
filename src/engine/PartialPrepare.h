#pragma once
// A prepared view computed only where a later resampling reads it.
//
// The interleave resamples every prepared view to its strip: n lines per lens
// out of a zone thousands of pixels wide, so the strip reads two neighbouring
// columns (3D) or rows (Flip) for each of its own and leaves the rest of the
// prepared view unread. Here the preparation's steps (fit, slot 1 + 2 zoom and
// rotation, shift, zone, slot 3 shift) are evaluated pixel by pixel, with the
// expressions and order of operations of the resampling kernels, on just the
// columns and rows the strip reads: those bytes equal the full preparation's.
// The whole view is the part made of every pixel (PrepareWhole), which is how
// PrepareView computes it: asked for whole rows, the same steps run a window
// at a time through the resampling kernels instead of pixel by pixel.
// PrepareViewReference, step by step, stays the reference the tests hold both to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "PrepareView.h"
#include "SparsePicture.h"
#include "StdImage.h"

namespace pelorin {

// Pixels of a picture that a resampling reads: sorted, distinct indices. The
// pixels read are every column listed on every row listed.
struct PixelReads {
    std::vector<uint32_t> columns;
    std::vector<uint32_t> rows;
};

// What CCoordinateTransform::ScaleFixed (source, dest, cx, cy, newWidth,
// newHeight, scaleX, scaleY) reads of a sourceWidth x sourceHeight source.
PixelReads ScaleFixedReads(uint32_t sourceWidth, uint32_t sourceHeight, double cx, double cy,
                           int newWidth, int newHeight, double scaleX, double scaleY);

// A width x height picture known only at the pixels of `at`: pixel (i, k) of
// pixels is the picture's pixel (at.columns[i], at.rows[k]). 24 bits.
struct PartialPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelReads at;
    CImage pixels;
    // Where pixels lie, kept from view to view while it is large enough.
    ReusableBlock memory;
};

// True when the preparation of picture (decoded, 24-bit) with this alignment
// can be computed in part: a zone inside the fitted canvas and slot 3 without
// zoom or rotation. Otherwise the caller prepares the whole view.
bool CanPrepareInPart(const CStdImage& picture, const ViewAlignment& al);
// The same test on the alignment alone, for a 24-bit picture not decoded yet.
bool CanPrepareInPart(const ViewAlignment& al);

// Size of the prepared view (the zone's), when CanPrepareInPart.
uint32_t PreparedWidth(const ViewAlignment& al);
uint32_t PreparedHeight(const ViewAlignment& al);

// The prepared view at the pixels `at` (indices inside the prepared size):
// the bytes PrepareDecodedView gives there. picture is the decoded view after
// ApplyIntensity; al is AlignmentOf its size. False when !CanPrepareInPart or
// an index lies outside. `out` may be reused between calls (its buffer is kept
// when large enough).
bool PrepareInPart(const CStdImage& picture, const ViewAlignment& al, PixelReads at,
                   PartialPicture& out);

// The same from a picture decoded in part (LoadImageFileSparse with the plan
// of PlanPicturePart, then ApplyIntensity on its bands). False when the
// picture lacks a pixel the preparation reads.
bool PrepareInPart(const SparsePicture& picture, const ViewAlignment& al, PixelReads at,
                   PartialPicture& out);

// The same prepared rows handed over as they are computed instead of kept:
// take(k0, k1, rows, stride) gets rows [k0, k1) of the part (row k is the
// prepared row at.rows[k], at.columns.size() pixels), stride bytes apart, in
// a buffer valid during the call. Called from several threads at once, for
// distinct rows. With withNext, row k1 follows them in the buffer when there
// is one (a consumer that mixes each row with the next has both; that row
// is handed over again with the rows after it). False (the rows handed over
// are then not to be used) when !CanPrepareInPart, an index lies outside or
// the picture lacks a pixel read.
using PartRowsConsumer =
    std::function<void(uint32_t k0, uint32_t k1, const uint8_t* rows, size_t stride)>;
bool PrepareInPart(const CStdImage& picture, const ViewAlignment& al, const PixelReads& at,
                   const PartRowsConsumer& take, bool withNext = false);
bool PrepareInPart(const SparsePicture& picture, const ViewAlignment& al, const PixelReads& at,
                   const PartRowsConsumer& take, bool withNext = false);

// The whole prepared view: the part made of every pixel, into a picture of
// its own. What PrepareDecodedView gives for a 24-bit picture when
// CanPrepareInPart; false (out unchanged) otherwise or when memory runs out.
// Every row is asked for whole, so the pixels on the canvas are computed as
// one window of the fit (and of the slot 1 + 2 zoom and rotation) by the
// resampling kernels. The overload taking the picture empties it as soon as
// nothing reads it any more, which keeps the peak at the picture or its
// canvas plus the zone. progress gets PrepareView's steps 2 to 5 as the
// passes end: 2 once the picture is no longer read (the fit; a caller may
// then start decoding the next file), 3 after the turn, 4 and 5 when the
// shifted zone is in place; none after a failure.
bool PrepareWhole(const CStdImage& picture, const ViewAlignment& al, CImage& out,
                  const PrepareProgress& progress = {});
bool PrepareWhole(CImage&& picture, const ViewAlignment& al, CImage& out,
                  const PrepareProgress& progress = {});

// ApplyIntensity on the kept pixels of a picture decoded in part (contrast
// and brightness change each byte on its own).
void ApplyIntensity(const ViewEntry& view, SparsePicture& picture);

// The plan for decoding a pictureW x pictureH picture in part: in bands of
// bandRows rows, the columns PrepareInPart reads for the pixels `at` (found
// by running the preparation's sampling without pixels). False when
// !CanPrepareInPart(al) or an index lies outside.
bool PlanPicturePart(uint32_t pictureW, uint32_t pictureH, const ViewAlignment& al,
                     const PixelReads& at, uint32_t bandRows, SparsePicture& plan);

// CCoordinateTransform::ScaleFixed of the whole picture, computed from the
// part of it that the resampling reads (ScaleFixedReads): the same bytes.
// False (dest unchanged) when a pixel it reads is missing or for a size
// ScaleFixed refuses.
bool ScaleFixedFromPart(const PartialPicture& source, CStdImage& dest, double cx, double cy,
                        int newWidth, int newHeight, double scaleX, double scaleY);

}  // namespace pelorin
