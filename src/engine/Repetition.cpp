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
    CImage frame;
    static_cast<CStdImage&>(frame) = source;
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
    CImage source;
    static_cast<CStdImage&>(source) = picture;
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

std::vector<std::string> CreateRepetitionSource(
    PrintProject& project, int currentView, int repeatCount,
    const PrintProject::ViewAddedCallback& onViewAdded) {
    std::vector<std::string> added;
    const ViewEntry* view = project.GetView(currentView);
    if (!view || currentView < 0)
        return added;
    // An unreadable source leaves the views as they are.
    CImage source;
    if (!LoadImageFile(view->path, source)) {
        ShowUserMessage(kLoadingFailed);
        return added;
    }
    project.ResetProject(project.previewWidth, project.previewHeight);
    for (int i = 0; i < repeatCount; ++i) {
        const std::string target = ScrollFramePath(i);
        // A frame that was not written must not be replaced by an older file of
        // the same name; one message says the sequence could not be made.
        if (!MakeScrollFrame(source, repeatCount, target, i)) {
            ShowUserMessage(kLoadingFailed);
            break;
        }
        if (project.AddView(target, target) != 0)
            break;
        added.push_back(target);
        if (onViewAdded)
            onViewAdded(project.viewCount - 1, target);
    }
    return added;
}

std::vector<std::string> ApplyRepetition(PrintProject& project, int across, int down,
                                         int repeatCount,
                                         const PrintProject::ViewAddedCallback& onViewAdded) {
    std::vector<std::string> added;
    if (project.viewCount < 1 || repeatCount < 1)
        return added;
    // All mosaics first: the views' files may be frames of an earlier run that
    // this run overwrites. Frames past the last view repeat its mosaic.
    const int distinct = std::min(repeatCount, project.viewCount);
    std::vector<CImage> mosaics(static_cast<size_t>(distinct));
    std::vector<bool> built(mosaics.size(), false);
    for (int i = 0; i < distinct; ++i)
        built[i] = MosaicOfView(project, i, across, down, mosaics[i]);

    std::vector<std::string> written(static_cast<size_t>(repeatCount));
    for (int i = 0; i < repeatCount; ++i) {
        const int source = std::min(i, distinct - 1);
        const std::string target = MosaicFramePath(i);
        if (built[source] && !target.empty() && mosaics[source].Save(target))
            written[i] = target;
    }
    // Nothing written: the views stay as they are.
    if (std::all_of(written.begin(), written.end(), [](const auto& w) { return w.empty(); })) {
        if (std::find(built.begin(), built.end(), true) != built.end())
            ShowUserMessage(kLoadingFailed);
        return added;
    }
    project.ResetProject(project.previewWidth, project.previewHeight);
    for (int i = 0; i < repeatCount; ++i) {
        if (written[i].empty()) {
            // Not written: reported once like a view that cannot be loaded,
            // instead of picking up an older file of that name.
            if (built[std::min(i, distinct - 1)])
                ShowUserMessage(kLoadingFailed);
            continue;
        }
        if (project.AddView(written[i], written[i]) != 0)
            continue;
        added.push_back(written[i]);
        if (onViewAdded)
            onViewAdded(project.viewCount - 1, written[i]);
    }
    return added;
}

}  // namespace pelorin
