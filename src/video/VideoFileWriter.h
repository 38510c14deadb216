#pragma once
// A video file written frame by frame through GStreamer: raw frames go into
// an appsrc, through videoconvert and the encoder and muxer the caller names,
// into a temporary file beside the target. Only a file the muxer has ended
// (its index written) takes the target's name, so what is found at the path
// plays; a failed write leaves nothing there and no temporary behind.
#include <cstddef>
#include <string>

#include <gst/gst.h>

namespace pelorin {

// Frames per second as a fraction: {30, 1}, or {1000000, period in µs}.
struct FrameRate {
    int numerator = 0;
    int denominator = 1;
};

class VideoFileWriter {
  public:
    enum class Outcome {
        Written,     // the file is at the path
        NotEncoded,  // the pipeline failed or never came to its end
        NotPlaced,   // encoded, but empty or not movable to the path
    };

    explicit VideoFileWriter(std::string path);
    ~VideoFileWriter();  // without Finish: the pipeline stopped, the temporary removed
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // frameCaps: the raw frames' caps ("video/x-raw,format=BGR,width=64,
    // height=48"); a rate in them gives way to `rate`. encoderAndMuxer: the
    // pipeline's tail up to the file, e.g. "jpegenc ! avimux". False when
    // GStreamer or an element is missing, the caps do not parse or the
    // temporary file cannot be opened.
    bool Open(const std::string& frameCaps, FrameRate rate, const std::string& encoderAndMuxer);
    // The frame's memory, shared, as frame `index` of the file (its time is
    // index frame periods from the start).
    bool Add(GstBuffer* frame, long index);
    // A copy of bytes as frame `index`.
    bool Add(const void* pixels, size_t bytes, long index);
    // Ends the stream, waits for the muxer to finish (a minute at most) and
    // moves the file into place.
    Outcome Finish();

  private:
    void Close();

    std::string m_path;
    std::string m_temporary;
    FrameRate m_rate;
    GstElement* m_pipeline = nullptr;
    GstElement* m_frames = nullptr;  // the appsrc, held by the pipeline
};

}  // namespace pelorin
