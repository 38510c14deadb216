#pragma once
// A frame buffer object of a fixed size in the current OpenGL context: RGBA
// colour and a 32-bit (else 24-bit) depth buffer. The offscreen target draws
// into one, and the views of a print are rendered into one at their own size
// inside whatever context the viewport has (a window's or an offscreen one), so
// both give the same pixels.
namespace pelorin {

class FrameBuffer {
  public:
    FrameBuffer() = default;
    // The context it was made in must be current.
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Makes the buffers in the current context and binds them for drawing and
    // reading. False when the context has no frame buffer of that size.
    bool Create(int width, int height);
    void Bind() const;
    // Deletes the buffers (the context they were made in must be current).
    void Release();
    // Forgets the buffers without touching OpenGL (their context is gone).
    void Abandon() { m_framebuffer = m_colour = m_depth = 0; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

  private:
    int m_width = 0;
    int m_height = 0;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
};

}  // namespace pelorin
