#pragma once
// A sweep as a short video (WebM, VP8) through GStreamer, for clients whose
// viewer plays videos better than animated GIF files.
#include <string>
#include <vector>

#include "StdImage.h"

namespace pelorin {

// Writes frames (24-bit, one size) as a WebM video at framesPerSecond to
// path through a temporary file beside it. False with the reason in error;
// any earlier file at path is then left as it was.
bool WriteSweepVideo(const std::string& path, const std::vector<CImage>& frames,
                     int framesPerSecond, std::string& error);

}  // namespace pelorin
