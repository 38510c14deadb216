/*
 * Turns a sweep of the eye into files: SweepAngles spreads the angles evenly over the viewing
 * angle, RenderSweep renders one frame per angle through the shared LensViewer, and the writers
 * hand the frames to the GIF or WebM encoder. RenderSweep checks the frame count and the total
 * frame bytes before it renders anything. A frame that fails empties the frames and passes on the
 * viewer's error. WriteSweepFile chooses the format by the path's extension, and the video branch
 * exists only in builds that define PELORIN_LENS_VIDEO.
 */
#include "LensSweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "AnimatedGif.h"
#ifdef PELORIN_LENS_VIDEO
#include "SweepVideo.h"
#endif

namespace pelorin {

std::vector<double> SweepAngles(int count, double viewAngleDeg) {
    std::vector<double> angles;
    if (count <= 0)
        return angles;
    if (count == 1)
        return {0.0};
    angles.reserve(count);
    const double half = viewAngleDeg / 2.0;
    for (int i = 0; i < count; ++i)
        angles.push_back(i + 1 == count ? half : -half + viewAngleDeg * i / (count - 1));
    return angles;
}

bool RenderSweep(LensViewer& viewer, const LensSettings& settings, int count, int width, int height,
                 std::vector<CImage>& frames, std::string& error) {
    frames.clear();
    if (count < 1 || count > 1000) {
        error = "Le nombre d'images du balayage doit être compris entre 1 et 1000.";
        return false;
    }
    // Every frame is held until the palette is chosen from all of them.
    if (static_cast<double>(count) * std::max(width, 0) * std::max(height, 0) * 3.0 >
        kMaxSweepBytes) {
        error = kSweepTooLargeMessage;
        return false;
    }
    for (double angle : SweepAngles(count, settings.viewAngleDeg)) {
        CImage frame;
        if (!viewer.Render(settings, angle, width, height, frame)) {
            error = viewer.Error();
            frames.clear();
            return false;
        }
        frames.push_back(std::move(frame));
    }
    return true;
}

int SweepFrameDelay(int count) {
    // For example, 25 frames give lround(250 / 25) = 10 centiseconds each; 1000 frames give 0,
    // clamped to 2; a single frame gives 250, clamped to 100.
    return std::clamp(static_cast<int>(std::lround(250.0 / std::max(count, 1))), 2, 100);
}

bool WriteSweepGif(LensViewer& viewer, const LensSettings& settings, int count, int width,
                   int height, const std::string& path, std::string& error) {
    std::vector<CImage> frames;
    if (!RenderSweep(viewer, settings, count, width, height, frames, error))
        return false;
    return WriteAnimatedGif(path, frames, SweepFrameDelay(count), error);
}

bool SweepVideoAvailable() {
#ifdef PELORIN_LENS_VIDEO
    return true;
#else
    return false;
#endif
}

namespace {

bool IsVideoPath(const std::string& path) {
    // A path shorter than five bytes cannot end in ".webm"; the comparison ignores case, so
    // ".WEBM" is also a video.
    if (path.size() < 5)
        return false;
    std::string tail = path.substr(path.size() - 5);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".webm";
}

}  // namespace

bool WriteSweepFile(LensViewer& viewer, const LensSettings& settings, int count, int width,
                    int height, const std::string& path, std::string& error) {
    if (!IsVideoPath(path))
        return WriteSweepGif(viewer, settings, count, width, height, path, error);
#ifdef PELORIN_LENS_VIDEO
    std::vector<CImage> frames;
    if (!RenderSweep(viewer, settings, count, width, height, frames, error))
        return false;
    // The GIF delay is turned back into a frame rate so both formats play at the same speed: a
    // delay of 10 gives 10 frames a second, a delay of 100 gives 1, and a delay of 3 gives 33 by
    // integer division.
    const int framesPerSecond = std::max(1, static_cast<int>(100 / SweepFrameDelay(count)));
    return WriteSweepVideo(path, frames, framesPerSecond, error);
#else
    error = "Cette version ne fait pas de vidéo : choisissez un fichier GIF.";
    return false;
#endif
}

}  // namespace pelorin
