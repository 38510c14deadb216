#pragma once
// An OpenGL compatibility context made without any display (Mesa's EGL
// surfaceless platform, software rendering), drawing into a frame buffer
// object of a fixed size: RGBA colour and a 32-bit (else 24-bit) depth buffer.
// The command line, the benchmarks and the tests render through it.
#include <string>

#include "FrameBuffer.h"
#include "RenderSurface.h"

namespace pelorin {

class OffscreenTarget : public RenderSurface {
  public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget() override;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // The first call creates the context and the frame buffer. Messages:
    // "Unable to get DC" (no EGL display), "Unable to choose pixel format"
    // (no OpenGL API or no frame buffer of that size), "Unable to create opengl
    // context", "Unable to link opengl context to the device context".
    std::string MakeCurrent() override;
    void Present() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

  private:
    std::string Create();
    void Release();

    int m_width;
    int m_height;
    void* m_display = nullptr;  // EGLDisplay
    void* m_context = nullptr;  // EGLContext
    FrameBuffer m_frame;
    bool m_created = false;
    std::string m_failure;  // kept: a target that failed once stays failed
};

}  // namespace pelorin
