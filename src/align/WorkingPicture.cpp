/*
 * Turns a decoded picture into the grey, reduced working picture. LoadWorkingPicture decodes a
 * file, converts it to true colour and hands its 24-bit rows to MakeWorkingPicture.
 * MakeWorkingPicture shrinks it, turns it grey and records the exact factors back to file pixels.
 */
#include "WorkingPicture.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "ImageFile.h"
#include "StdImage.h"
#include "TrueColour.h"

namespace pelorin::align {

bool MakeWorkingPicture(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                        WorkingPicture& out) {
    if (!bgr || width == 0 || height == 0)
        return false;
    // The caller's rows are wrapped, not copied, and only read.
    const cv::Mat colour(static_cast<int>(height), static_cast<int>(width), CV_8UC3,
                         const_cast<uint8_t*>(bgr), stride);
    // Example: 4000 x 3000 gives 0.4, so 1600 x 1200; pictures no larger than kWorkingSide keep
    // their size.
    const double scale = std::min(1.0, static_cast<double>(kWorkingSide) / std::max(width, height));
    cv::Mat reduced;
    if (scale < 1.0) {
        // Area averaging before the grey conversion costs less than the
        // other way round and gives the same grey within rounding.
        const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
        cv::resize(colour, reduced, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    } else {
        reduced = colour;
    }
    WorkingPicture result;
    // The grey result gets its own buffer, so it does not point into the caller's rows.
    cv::cvtColor(reduced, result.grey, cv::COLOR_BGR2GRAY);
    // The exact factors of the size made (rounding changed them slightly).
    result.scaleX = static_cast<double>(result.grey.cols) / width;
    result.scaleY = static_cast<double>(result.grey.rows) / height;
    result.width = width;
    result.height = height;
    out = std::move(result);
    return true;
}

bool LoadWorkingPicture(const std::string& path, WorkingPicture& out) {
    CImage decoded;
    if (!LoadImageFile(path, decoded))
        return false;
    const CImage colour = pelorin::ToTrueColour(std::move(decoded));
    // MakeWorkingPicture reads three bytes per pixel, so any other depth is refused.
    if (colour.IsEmpty() || colour.GetBits() != 24)
        return false;
    return MakeWorkingPicture(colour.Data(), colour.GetWidth(), colour.GetHeight(),
                              colour.GetRowStride(), out);
}

}  // namespace pelorin::align
