#pragma once
// Writes a timed run of frames into an AVI file (Motion-JPEG), the format any
// standard player opens. Used on the capture worker while a sequence runs.
#include <cstdint>
#include <string>

#include <gst/gst.h>

#include "GstSupport.h"

namespace pelorin {

class SequenceRecorder {
  public:
    ~SequenceRecorder();

    // Opens the file for width x height BGR frames, one every microSecPerFrame.
    bool Open(const std::string& path, int width, int height, uint32_t microSecPerFrame);
    // Adds the frame held by buffer as frame number `index` (its time is index
    // frame periods from the start). The buffer's bytes are shared, not copied.
    bool Push(GstBuffer* buffer, uint64_t index);
    // Ends the stream and waits until the file is complete.
    bool Finish();
    uint64_t FramesWritten() const { return m_written; }

  private:
    void Close();

    gst::ElementPtr m_pipeline;
    GstElement* m_source = nullptr;  // owned by m_pipeline
    uint64_t m_periodNs = 0;
    uint64_t m_written = 0;
    bool m_failed = false;
};

}  // namespace pelorin
