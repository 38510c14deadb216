#pragma once
// Animated GIF files from 24-bit frames (giflib): one palette of 256 colours
// chosen for all the frames together, so a colour does not flicker from one
// frame to the next, and a loop that repeats for ever.
#include <string>
#include <vector>

#include "StdImage.h"

namespace pelorin {

// Writes frames (24-bit, one size, at most 65535 x 65535), each shown for
// delayCentiseconds, to path through a temporary file. False with the
// reason in error when the frames are unfit or the file cannot be written;
// any earlier file at path is then left as it was.
bool WriteAnimatedGif(const std::string& path, const std::vector<CImage>& frames,
                      int delayCentiseconds, std::string& error);

// The file's bytes, without writing them (the same checks).
bool EncodeAnimatedGif(const std::vector<CImage>& frames, int delayCentiseconds,
                       std::vector<uint8_t>& bytes, std::string& error);

}  // namespace pelorin
