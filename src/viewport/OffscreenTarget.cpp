/*
 * Provides an offscreen render surface: a context on Mesa's surfaceless EGL display, with no
 * window surface, drawing into a FrameBuffer. The display, context and frame buffer are created
 * lazily on the first MakeCurrent. Any failure is stored and returned on every later call. Release
 * tears down in the reverse order and shares the process-wide display through a user count.
 */
#include "OffscreenTarget.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "GlHeaders.h"

namespace pelorin {

namespace {

// EGL displays are shared by the whole process and eglTerminate would end every
// context on them: the display is terminated with the last target.
int g_displayUsers = 0;

// The surfaceless platform is reached only through the extension entry point; if that entry point
// is missing, there is no display.
EGLDisplay SurfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

OffscreenTarget::OffscreenTarget(int width, int height) : m_width(width), m_height(height) {}

OffscreenTarget::~OffscreenTarget() {
    Release();
}

std::string OffscreenTarget::MakeCurrent() {
    // A stored failure is final: later calls never retry creation.
    if (!m_failure.empty())
        return m_failure;
    if (!m_created) {
        // On success Create leaves the context current and the frame buffer bound, so the first
        // call needs nothing more.
        m_failure = Create();
        if (!m_failure.empty()) {
            Release();
            return m_failure;
        }
        m_created = true;
        return {};
    }
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return "Unable to link opengl context to the device context";
    // Later calls bind the frame buffer again, since other code may have bound another one.
    m_frame.Bind();
    return {};
}

void OffscreenTarget::Present() {
    // With no surface to swap, presenting means waiting until every queued command has run.
    glFinish();
}

std::string OffscreenTarget::Create() {
    if (m_width <= 0 || m_height <= 0)
        return "Unable to get DC";
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return "Unable to get DC";
    m_display = display;
    // The count rises as soon as the display is initialised, so Release's decrement matches even
    // when a later step fails.
    ++g_displayUsers;
    if (!eglBindAPI(EGL_OPENGL_API))
        return "Unable to choose pixel format";
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // No config and no surface are needed, since all drawing goes into the frame buffer object.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return "Unable to create opengl context";
    m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return "Unable to link opengl context to the device context";

    if (!m_frame.Create(m_width, m_height))
        return "Unable to choose pixel format";
    return {};
}

void OffscreenTarget::Release() {
    if (m_context) {
        // The frame buffer's objects can be deleted only while their context is current; if the
        // context cannot be made current, they are forgotten instead.
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            m_frame.Release();
        else
            m_frame.Abandon();
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        m_context = nullptr;
    }
    if (m_display) {
        // The display is terminated only when the last target using it is released.
        if (--g_displayUsers == 0)
            eglTerminate(m_display);
        m_display = nullptr;
    }
}

}  // namespace pelorin
