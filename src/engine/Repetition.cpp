#include "Repetition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoordinateTransform.h"
#include "ImageFile.h"
#include "TrueColour.h"
#include "UserMessages.h"
#include "WorkFolder.h"

namespace pelorin {

namespace {

constexpr const char* kLoadingFailed = "Loading failed";
constexpr const char* kUnableToCreateFile = "Unable to create file";

std::string Numbered(const char* prefix, int i) {
    return std::string(prefix) + std::to_string(i) + ".bmp";
}

}  // namespace

std::string ScrollFramePath(int i) {
    return WorkPath(Numbered("infini", i));
}
std::string MosaicFramePath(int i) {
    return WorkPath(Numbered("res_infini", i));
}

int ScrollShift(int width, int count, int i) {
    return static_cast<int>(std::trunc(-(static_cast<double>(width) / count) * i));
}

bool MakeScrollFrame(const CStdImage& source, int count, const std::string& targetPath, int i) {
    if (source.IsEmpty() || count < 1 || targetPath.empty())
        return false;
    CImage frame = source;
    frame.CopyDisplaceCyclic(ScrollShift(static_cast<int>(source.GetWidth()), count, i), 0);
    return frame.Save(targetPath);
}

bool MakeScrollFrame(const std::string& sourcePath, int count, const std::string& targetPath,
                     int i) {
    if (count < 1)
        return false;
    CImage source;
    if (!LoadImageFile(sourcePath, source))
        return false;
    return MakeScrollFrame(source, count, targetPath, i);
}

MosaicLayout ComputeMosaicLayout(int w, int h, int across, int down, int previewW, int previewH) {
    MosaicLayout m;
    if (w < 1 || h < 1 || across < 1 || down < 1 || previewW < 1 || previewH < 1)
        return m;
    m.canvasHeight = static_cast<int>(static_cast<int64_t>(previewH) * kMosaicWidth / previewW);
    const double relative =
        (static_cast<double>(w) * across * previewH) / (static_cast<double>(h) * down * previewW);
    if (relative > 1.0) {
        // Relatively wider than the canvas: full width, centred vertically.
        m.tileWidth = static_cast<int>(std::trunc(static_cast<double>(kMosaicWidth) / across));
        m.tileHeight = static_cast<int>(std::trunc(static_cast<double>(h) * m.tileWidth / w));
        m.yOffset = static_cast<int>(
            std::trunc((m.canvasHeight - static_cast<double>(down) * m.tileHeight) * 0.5));
    } else {
        m.tileHeight = static_cast<int>(std::trunc(static_cast<double>(m.canvasHeight) / down));
        m.tileWidth = static_cast<int>(std::trunc(static_cast<double>(w) * m.tileHeight / h));
        m.xOffset = static_cast<int>(
            std::trunc((kMosaicWidth - static_cast<double>(across) * m.tileWidth) * 0.5));
    }
    m.scale = (m.tileWidth + 1.0) / w;
    return m;
}

bool BuildMosaic(const CStdImage& picture, int across, int down, int previewW, int previewH,
                 CStdImage& canvas) {
    if (across < 1 || down < 1 || previewW < 1 || previewH < 1)
        return false;
    CImage source = picture;
    source = ToTrueColour(std::move(source));
    const int w = static_cast<int>(source.GetWidth());
    const int h = static_cast<int>(source.GetHeight());
    const MosaicLayout m =
        ComputeMosaicLayout(std::max(w, 1), std::max(h, 1), across, down, previewW, previewH);
    CImage out;
    if (!out.Alloc(kMosaicWidth, static_cast<uint32_t>(std::max(m.canvasHeight, 1)), 24))
        return false;
    CImage tile;
    if (!source.IsEmpty() && m.tileWidth > 0 && m.tileHeight > 0)
        CCoordinateTransform::ScaleFixed(source, tile, w / 2, h / 2, m.tileWidth, m.tileHeight,
                                         m.scale, m.scale, 0);
    if (!tile.IsEmpty() && tile.GetBits() == 24) {
        // Each tile row is one run of bytes; runs are clipped to the canvas so a
        // layout that rounds past the edge never writes outside it.
        const int tw = static_cast<int>(tile.GetWidth());
        const int th = static_cast<int>(tile.GetHeight());
        const int cw = static_cast<int>(out.GetWidth());
        const int ch = static_cast<int>(out.GetHeight());
        for (int l = 0; l < down; ++l) {
            for (int a = 0; a < across; ++a) {
                const int x0 = a * m.tileWidth + m.xOffset;
                const int xBegin = std::max(0, -x0), xEnd = std::min(tw, cw - x0);
                if (xBegin >= xEnd)
                    continue;
                for (int j = 0; j < th; ++j) {
                    const int y = l * m.tileHeight + m.yOffset + j;
                    if (y < 0 || y >= ch)
                        continue;
                    std::memcpy(
                        out.Row(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(x0 + xBegin),
                        tile.Row(static_cast<uint32_t>(j)) + 3 * static_cast<size_t>(xBegin),
                        3 * static_cast<size_t>(xEnd - xBegin));
                }
            }
        }
    }
    canvas = std::move(out);
    return true;
}

namespace {

// The mosaic of view index (clamped to the views), or false with "Loading failed".
bool MosaicOfView(const PrintProject& project, int index, int across, int down, CStdImage& canvas) {
    if (project.viewCount < 1 || across < 1 || down < 1)
        return false;
    const ViewEntry* view = project.GetView(std::clamp(index, 0, project.viewCount - 1));
    CImage picture;
    if (!view || !LoadImageFile(view->path, picture)) {
        ShowUserMessage(kLoadingFailed);
        return false;
    }
    return BuildMosaic(picture, across, down, project.previewWidth, project.previewHeight, canvas);
}

}  // namespace

bool ComputeRepetition(const PrintProject& project, int index, int across, int down,
                       const std::string& target) {
    CImage canvas;
    if (!MosaicOfView(project, index, across, down, canvas))
        return false;
    return canvas.Save(target);
}

namespace {

// Frame i's file in the work folder, named even when the folder cannot be
// made, so a failure can say which file it could not write.
struct FrameFile {
    std::string path;   // empty: the work folder cannot be made
    std::string shown;  // the path the user is told about
    std::string name;   // shown in the views list
};

FrameFile FrameFileOf(const char* prefix, int i) {
    const std::string name = Numbered(prefix, i);
    FrameFile f;
    f.path = WorkPath(name);
    f.shown = f.path.empty() ? ConfiguredWorkFolder() + "/" + name : f.path;
    f.name = name;
    return f;
}

void ReportUnwritable(const FrameFile& file) {
    ShowUserMessage(std::string(kUnableToCreateFile) + "\n" + file.shown);
}

// The written frames become the project's views. They are loaded into a
// project of their own first: a frame that does not load (its message shown)
// leaves the views as they were.
std::vector<std::string> ReplaceViewsByFrames(PrintProject& project,
                                              const std::vector<FrameFile>& frames,
                                              const PrintProject::ViewAddedCallback& onViewAdded) {
    PrintProject replacement;
    replacement.ResetProject(project.previewWidth, project.previewHeight);
    for (const FrameFile& frame : frames) {
        if (replacement.AddView(frame.path, frame.name) != 0)
            return {};
    }
    project = std::move(replacement);
    std::vector<std::string> added;
    for (int i = 0; i < project.viewCount; ++i) {
        added.push_back(project.views[static_cast<size_t>(i)].path);
        if (onViewAdded)
            onViewAdded(i, project.views[static_cast<size_t>(i)].shortName);
    }
    return added;
}

}  // namespace

std::vector<std::string> CreateRepetitionSource(
    PrintProject& project, int currentView, int repeatCount,
    const PrintProject::ViewAddedCallback& onViewAdded) {
    const ViewEntry* view = project.GetView(currentView);
    if (!view || currentView < 0)
        return {};
    if (repeatCount < 1) {
        ShowUserMessage(kNoFramesMessage);
        return {};
    }
    // An unreadable source leaves the views as they are.
    CImage source;
    if (!LoadImageFile(view->path, source)) {
        ShowUserMessage(kLoadingFailed);
        return {};
    }
    // Every frame is written before any view is replaced: a frame that cannot
    // be written leaves the project as it was (an older file of that name is
    // never taken for it).
    std::vector<FrameFile> frames;
    for (int i = 0; i < repeatCount; ++i) {
        FrameFile frame = FrameFileOf("infini", i);
        if (frame.path.empty() || !MakeScrollFrame(source, repeatCount, frame.path, i)) {
            ReportUnwritable(frame);
            return {};
        }
        frames.push_back(std::move(frame));
    }
    return ReplaceViewsByFrames(project, frames, onViewAdded);
}

std::vector<std::string> ApplyRepetition(PrintProject& project, int across, int down,
                                         int repeatCount,
                                         const PrintProject::ViewAddedCallback& onViewAdded) {
    if (project.viewCount < 1)
        return {};
    if (repeatCount < 1) {
        ShowUserMessage(kNoFramesMessage);
        return {};
    }
    if (across < 1 || down < 1) {
        ShowUserMessage(kNoTilesMessage);
        return {};
    }
    // All mosaics first: the views' files may be frames of an earlier run that
    // this run overwrites. Frames past the last view repeat its mosaic. A view
    // that cannot be read (its message shown) stops the run.
    const int distinct = std::min(repeatCount, project.viewCount);
    std::vector<CImage> mosaics(static_cast<size_t>(distinct));
    for (int i = 0; i < distinct; ++i) {
        if (!MosaicOfView(project, i, across, down, mosaics[static_cast<size_t>(i)]))
            return {};
    }
    std::vector<FrameFile> frames;
    for (int i = 0; i < repeatCount; ++i) {
        FrameFile frame = FrameFileOf("res_infini", i);
        const CImage& mosaic = mosaics[static_cast<size_t>(std::min(i, distinct - 1))];
        if (frame.path.empty() || !mosaic.Save(frame.path)) {
            ReportUnwritable(frame);
            return {};
        }
        frames.push_back(std::move(frame));
    }
    return ReplaceViewsByFrames(project, frames, onViewAdded);
}

}  // namespace pelorin
