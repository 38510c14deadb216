/*
 * Owns one OpenGL frame buffer with a colour and a depth render buffer. Create checks the
 * requested size against the context's limits, builds both attachments, and leaves the frame
 * buffer bound with its colour attachment as draw and read buffer. Release deletes the objects and
 * unbinds the frame buffer only if it is bound.
 */
#include "FrameBuffer.h"

#include <initializer_list>

#include "GlHeaders.h"

namespace pelorin {

FrameBuffer::~FrameBuffer() {
    Release();
}

bool FrameBuffer::Create(int width, int height) {
    // Any earlier buffers go first, so a failed Create leaves nothing allocated.
    Release();
    if (width <= 0 || height <= 0)
        return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    GLint viewportLimit[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
    // Both the render-buffer limit and the viewport limit must hold, or drawing would cover only
    // part of the buffer.
    if (width > largest || height > largest || width > viewportLimit[0] ||
        height > viewportLimit[1])
        return false;
    m_width = width;
    m_height = height;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // The view asks for 32 depth bits; 24 where the driver has no such buffer.
    for (GLenum format : {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24}) {
        // Pending errors are drained so the check below sees only this storage call.
        while (glGetError() != GL_NO_ERROR) {
        }
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        if (glGetError() == GL_NO_ERROR)
            break;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // An incomplete frame buffer is deleted, and the context's frame buffer binding is reset to 0.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void FrameBuffer::Bind() const {
    if (!m_framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void FrameBuffer::Release() {
    if (m_framebuffer) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // Unbinds only when this buffer is bound, so another buffer's binding is left alone.
        if (static_cast<unsigned>(bound) == m_framebuffer)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    const GLuint buffers[] = {m_colour, m_depth};
    // Deleting the name 0 is ignored by OpenGL, so passing both names is fine when only one
    // exists.
    if (m_colour || m_depth)
        glDeleteRenderbuffers(2, buffers);
    m_framebuffer = m_colour = m_depth = 0;
    m_width = m_height = 0;
}

}  // namespace pelorin
