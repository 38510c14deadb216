#pragma once
// Repetition: one picture becomes an endless-scroll sequence (each frame the
// picture shifted sideways with wrap-around, so tilting the print scrolls it),
// or every view becomes a mosaic of copies. Frames are BMP files in the work
// folder ("infini%d.bmp", "res_infini%d.bmp") that then replace the views.
#include <string>
#include <vector>

#include "PrintProject.h"
#include "StdImage.h"

namespace pelorin {

// Mosaic canvases are always this wide, whatever the source's resolution.
inline constexpr int kMosaicWidth = 600;

// Shift of scroll frame i of count for a picture w pixels wide:
// trunc(-(w / count) * i); the picture moves right by minus this.
int ScrollShift(int width, int count, int i);

// Frame i of count: the picture at sourcePath moved right with wrap-around
// by -ScrollShift, saved as BMP to targetPath. False when the source cannot
// be read, count < 1, or the save fails (no message: adding the missing frame
// as a view reports it).
bool MakeScrollFrame(const std::string& sourcePath, int count, const std::string& targetPath,
                     int i);
// The same from a picture already in memory.
bool MakeScrollFrame(const CStdImage& source, int count, const std::string& targetPath, int i);

// Where the tiles of a mosaic go on the canvas (kMosaicWidth x canvasHeight,
// the preview's proportion): the mosaic touches the canvas edges along one
// axis and is centred along the other.
struct MosaicLayout {
    int canvasHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int xOffset = 0;
    int yOffset = 0;
    double scale = 0.0;  // (tileWidth + 1) / w, both directions
};
// w x h picture, across x down tiles, previewW x previewH preview (all >= 1).
MosaicLayout ComputeMosaicLayout(int w, int h, int across, int down, int previewW, int previewH);

// The mosaic of one picture (24 or 8 bits): black canvas, tiles placed with
// the layout. False when the layout is degenerate (a count below 1).
bool BuildMosaic(const CStdImage& picture, int across, int down, int previewW, int previewH,
                 CStdImage& canvas);

// The mosaic of view index's file saved as BMP to target. "Loading failed"
// and no file written when the file cannot be read; false also when across or
// down is below 1 or the save fails.
bool ComputeRepetition(const PrintProject& project, int index, int across, int down,
                       const std::string& target);

// The work-folder frame names: "infini%d.bmp" and "res_infini%d.bmp" with i.
std::string ScrollFramePath(int i);
std::string MosaicFramePath(int i);

// What the repetition says when its values leave nothing to make.
inline constexpr const char* kNoFramesMessage = "Le nombre d'images (nb img) doit être au moins 1.";
inline constexpr const char* kNoTilesMessage =
    "Les nombres de copies (largeur, hauteur) doivent être au moins 1.";

// The "Create" button: the view at currentView (nothing when it is outside
// the views) is turned into repeatCount scroll frames, and the frames replace
// the views (the project emptied as when all views are removed); each is
// reported through onViewAdded (index, short name) so the window can list and
// select it. The source is read once before any frame is written, so a source
// that is itself an earlier frame is not overwritten under the loop. A run
// that cannot be made leaves the project exactly as it was and says why: a
// count below 1, an unreadable source ("Loading failed"), a frame that cannot
// be written ("Unable to create file" and its path). Returns the frames added.
std::vector<std::string> CreateRepetitionSource(
    PrintProject& project, int currentView, int repeatCount,
    const PrintProject::ViewAddedCallback& onViewAdded = {});

// The "Appliquer" button: frame i is the mosaic of view min(i, last) for
// i = 0 .. repeatCount - 1; then the views are replaced by the frames, each
// reported through onViewAdded. Every mosaic is built before any frame file
// is written, so views whose files are earlier frames are read intact. Nothing
// happens without views; a run that cannot be made (counts below 1, a view
// that cannot be read, a frame that cannot be written) leaves the project as
// it was and says why. Returns the frames added.
std::vector<std::string> ApplyRepetition(PrintProject& project, int across, int down,
                                         int repeatCount,
                                         const PrintProject::ViewAddedCallback& onViewAdded = {});

}  // namespace pelorin
