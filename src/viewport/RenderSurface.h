#pragma once
// What the viewport draws on: a window's OpenGL surface or an offscreen frame
// buffer. The viewport itself draws into whatever context is current.
#include <string>

namespace pelorin {

class RenderSurface {
  public:
    virtual ~RenderSurface() = default;
    // Makes the surface's context current on this thread (creating it on the
    // first call). On failure returns the message the user sees, else "".
    virtual std::string MakeCurrent() = 0;
    // Hands the finished frame on: a window shows it, an offscreen target
    // waits until every pixel is written.
    virtual void Present() = 0;
};

}  // namespace pelorin
