/*
 * Carries out a window's webcam requests on its one WebcamCapture. Start and Show attach the live
 * picture to the owner at the fixed preview rectangle, Hide detaches it, and SaveFrame chooses by
 * extension between a sequence recording and a bitmap. A bitmap is the grabbed frame with a BMP
 * file header in front, written atomically.
 */
#include "WebcamPanel.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "AtomicFile.h"

namespace pelorin {

namespace {
// b must already be lower case, since only a's characters are folded.
bool SameIgnoringCase(const std::string& a, const char* b) {
    const std::string lower(b);
    return a.size() == lower.size() &&
           std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
           });
}
}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot in a directory name does not count: "/a.b/file" gives "", while "shot.BMP" gives
    // ".BMP".
    if (dot == std::string::npos || dot < nameStart)
        return "";
    return path.substr(dot);
}

int WebcamPanel::Start(int driverIndex) {
    started = capture.Start(driverIndex);
    return capture.ShowPreview(owner, kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight,
                               kPreviewRateMs);
}

int WebcamPanel::Show() {
    capture.ShowPreview(owner, kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight, kPreviewRateMs);
    return 1;
}

int WebcamPanel::Hide() {
    capture.HidePreview();
    return 1;
}

int WebcamPanel::SaveFrame(const std::string& path) {
    // started holds the last Start's result, so a failed Start blocks saving.
    if (!started)
        return 0;
    const std::string extension = FileExtension(path);
    if (SameIgnoringCase(extension, ".avi"))
        return capture.RecordSequence(path, 4.0, 10);
    if (SameIgnoringCase(extension, ".bmp"))
        return SaveBitmap(path);
    return 0;
}

int WebcamPanel::SaveBitmap(const std::string& path) {
    std::unique_ptr<uint8_t[]> frame;
    uint32_t frameSize = 0;
    if (!capture.GrabFrame(frame, 0, &frameSize))
        return 0;
    // ParseHeader reads the frame's leading bitmap header, from which the file header placed in
    // front is built.
    const BitmapInfoHeader header = ParseHeader(frame.get());
    const auto fileHeader = MakeBmpFileHeader(header);
    std::vector<uint8_t> file;
    file.reserve(fileHeader.size() + frameSize);
    file.insert(file.end(), fileHeader.begin(), fileHeader.end());
    file.insert(file.end(), frame.get(), frame.get() + frameSize);
    // Written whole or not at all: a failed save leaves no broken picture behind.
    return WriteFileAtomically(path, file.data(), file.size()) ? 1 : 0;
}

}  // namespace pelorin
