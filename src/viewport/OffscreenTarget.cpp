#include "OffscreenTarget.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "GlHeaders.h"

namespace pelorin {

namespace {

// EGL displays are shared by the whole process and eglTerminate would end every
// context on them: the display is terminated with the last target.
int g_displayUsers = 0;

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
    if (!m_failure.empty())
        return m_failure;
    if (!m_created) {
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
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return {};
}

void OffscreenTarget::Present() {
    glFinish();
}

std::string OffscreenTarget::Create() {
    if (m_width <= 0 || m_height <= 0)
        return "Unable to get DC";
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return "Unable to get DC";
    m_display = display;
    ++g_displayUsers;
    if (!eglBindAPI(EGL_OPENGL_API))
        return "Unable to choose pixel format";
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return "Unable to create opengl context";
    m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return "Unable to link opengl context to the device context";

    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (m_width > largest || m_height > largest)
        return "Unable to choose pixel format";
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // The view asks for 32 depth bits; 24 where the driver has no such buffer.
    for (GLenum format : {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24}) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glRenderbufferStorage(GL_RENDERBUFFER, format, m_width, m_height);
        if (glGetError() == GL_NO_ERROR)
            break;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return "Unable to choose pixel format";
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return {};
}

void OffscreenTarget::Release() {
    if (m_context) {
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            if (m_framebuffer)
                glDeleteFramebuffers(1, &m_framebuffer);
            const GLuint buffers[] = {m_colour, m_depth};
            glDeleteRenderbuffers(2, buffers);
        }
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        m_context = nullptr;
    }
    m_framebuffer = m_colour = m_depth = 0;
    if (m_display) {
        if (--g_displayUsers == 0)
            eglTerminate(m_display);
        m_display = nullptr;
    }
}

}  // namespace pelorin
