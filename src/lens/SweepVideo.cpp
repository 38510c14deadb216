/*
 * Checks that there is at least one frame and that every frame is 24-bit and the size of the
 * first, then starts GStreamer. It then streams the frames through a VideoFileWriter, which
 * encodes them with VP8 in a WebM container. The writer's outcome decides between success and one
 * of two messages.
 */
#include "SweepVideo.h"

#include <algorithm>

#include "VideoFileWriter.h"

namespace pelorin {

bool WriteSweepVideo(const std::string& path, const std::vector<CImage>& frames,
                     int framesPerSecond, std::string& error) {
    error.clear();
    if (frames.empty() || frames[0].IsEmpty()) {
        error = "Aucune image à enregistrer.";
        return false;
    }
    for (const CImage& f : frames) {
        if (f.GetBits() != 24 || f.GetWidth() != frames[0].GetWidth() ||
            f.GetHeight() != frames[0].GetHeight()) {
            error = "Les images de l'animation doivent être de même taille.";
            return false;
        }
    }
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        error = "La vidéo ne peut pas être faite : GStreamer ne démarre pas.";
        return false;
    }
    // Rows 4-byte aligned, as the raw BGR video format lays them out.
    const std::string caps =
        "video/x-raw,format=BGR,width=" + std::to_string(frames[0].GetWidth()) +
        ",height=" + std::to_string(frames[0].GetHeight());
    VideoFileWriter file(path);
    bool pushed =
        file.Open(caps, {std::clamp(framesPerSecond, 1, 60), 1}, "vp8enc deadline=1 ! webmmux");
    for (size_t i = 0; pushed && i < frames.size(); ++i)
        pushed =
            file.Add(frames[i].Data(), frames[i].GetRowStride() * frames[i].GetHeight(), long(i));
    // If any Add fails, Finish is never called and the outcome counts as not encoded.
    const auto outcome = pushed ? file.Finish() : VideoFileWriter::Outcome::NotEncoded;
    if (outcome == VideoFileWriter::Outcome::Written)
        return true;
    error = outcome == VideoFileWriter::Outcome::NotPlaced ? "Unable to create file"
                                                           : "La vidéo n'a pas pu être codée.";
    return false;
}

}  // namespace pelorin
