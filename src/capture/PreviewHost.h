#pragma once
// Where the live picture appears: the owner window's side of the preview.
// The desktop build implements it with a child widget; the core only calls it.
#include "VideoFrame.h"

namespace pelorin {

class PreviewHost {
  public:
    virtual ~PreviewHost() = default;
    // Caller's (user-interface) thread: show the live picture as a child of the
    // owner at (x, y), width x height pixels.
    virtual void AttachPreview(int x, int y, int width, int height) = 0;
    // Caller's thread: hide the live picture (it shrinks to 0 x 0 at the origin).
    virtual void DetachPreview() = 0;
    // Capture worker thread, at the preview rate: one frame to show. The bytes
    // are valid only during the call; copy them and return quickly.
    virtual void PreviewFrame(const VideoFrame& frame) = 0;
};

}  // namespace pelorin
