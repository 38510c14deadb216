#pragma once
// A view's picture as the alignment measures it: grey levels, reduced so its
// longer side is at most a few times the preview's, with the factor that takes
// its coordinates back to the file's pixels.
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace pelorin::align {

// Longer side of a working picture: about four times the preview's, so a
// match found to a tenth of a working pixel is far finer than a preview pixel.
inline constexpr int kWorkingSide = 1600;

struct WorkingPicture {
    cv::Mat grey;         // CV_8UC1
    double scaleX = 1.0;  // working pixels per file pixel (at most 1), across
    double scaleY = 1.0;  // and down (the rounded sizes differ slightly)
    uint32_t width = 0;   // the file's picture size
    uint32_t height = 0;

    bool Empty() const { return grey.empty(); }
    // File pixel of working point (x, y) and back, pixel centres on pixel
    // centres.
    double ToFileX(double x) const { return (x + 0.5) / scaleX - 0.5; }
    double ToFileY(double y) const { return (y + 0.5) / scaleY - 0.5; }
    double ToWorkingX(double x) const { return (x + 0.5) * scaleX - 0.5; }
    double ToWorkingY(double y) const { return (y + 0.5) * scaleY - 0.5; }
};

// Decodes the file (any format the program reads) into a working picture.
// False when it does not load.
bool LoadWorkingPicture(const std::string& path, WorkingPicture& out);

// The same from a decoded 24-bit BGR picture of width x height with the given
// row stride (tests, and pictures already in memory).
bool MakeWorkingPicture(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                        WorkingPicture& out);

}  // namespace pelorin::align
