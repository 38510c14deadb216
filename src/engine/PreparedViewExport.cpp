// The prepared views written as they are (the export of mode "Calcul") or
// laid on each other as an anaglyph.
#include "PreparedViewExport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "InterleaveOpening.h"
#include "PrintProject.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

constexpr const char* kSaveFailed = "La sauvegarde a échoué";
constexpr const char* kAnaglyphNeedsTwo = "Pour un anaglyphe, il ne faut que deux images...";

// The red channel of previous over picture, which keeps its green and blue.
// Views of different sizes are laid on each other at their top-left corners;
// where previous has no pixel the red channel is 0.
void TakeRedChannel(CImage& picture, const CImage& previous) {
    if (picture.IsEmpty() || picture.GetBits() != 24)
        return;
    if (previous.GetWidth() == picture.GetWidth() && previous.GetHeight() == picture.GetHeight() &&
        previous.GetBits() == 24) {
        picture.CopyRedChannel(previous);
        return;
    }
    CImage matched(picture.GetWidth(), picture.GetHeight(), 24);
    if (!previous.IsEmpty() && previous.GetBits() == 24 &&
        matched.CopySubImage(
            previous, 0, 0, static_cast<int>(std::min(previous.GetWidth(), picture.GetWidth())),
            static_cast<int>(std::min(previous.GetHeight(), picture.GetHeight())))) {
        CImage padded(picture.GetWidth(), picture.GetHeight(), 24);
        for (uint32_t y = 0; y < matched.GetHeight(); ++y)
            std::copy_n(matched.Row(y), 3 * static_cast<size_t>(matched.GetWidth()), padded.Row(y));
        matched = std::move(padded);
    }
    picture.CopyRedChannel(matched);
}

std::string BaseOf(const std::string& path) {
    return path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
}

// Writes picture to file, reporting a failed write; an empty picture (a view
// that could not be read, reported already) writes nothing.
void SaveView(const CImage& picture, const std::string& file, std::vector<std::string>& files) {
    if (picture.IsEmpty())
        return;
    if (picture.Save(file))
        files.push_back(file);
    else
        ShowUserMessage(kSaveFailed);
}

// Calls take(j, prepared) for each view of the project, prepared whole, in
// order; take returns false to stop (the outcome is then not computed).
template <class Take>
InterleaveOutcome ForEachPreparedView(PrintProject& project, const InterleaveJob& job,
                                      Take&& take) {
    InterleaveOutcome outcome;
    std::vector<std::string> paths;
    for (const ViewEntry& v : project.views)
        paths.push_back(v.path);
    DecodeAhead decoder(std::move(paths), 0);
    InterleaveOpening opening;
    if (!OpenInterleave(project, job, decoder, {}, opening, outcome))
        return outcome;
    const int N = project.viewCount;
    for (int j = 0; j < N; ++j) {
        ShowViewCaption(job.progress, j, N);
        SparsePicture kept;
        const bool loaded =
            j == 0 ? opening.firstLoaded : decoder.TakeSparse(static_cast<size_t>(j), kept);
        if (j == 0)
            kept = std::move(opening.firstPicture);
        const ViewEntry& view = project.views[static_cast<size_t>(j)];
        CImage prepared = PrepareDecodedView(project, view, loaded, std::move(kept.whole),
                                             ViewStepper(job.progress, decoder, j));
        if (job.progress)
            job.progress->Background();
        if (!take(j, std::move(prepared)))
            return outcome;
    }
    outcome.computed = true;
    return outcome;
}

}  // namespace

InterleaveOutcome ExportViews(PrintProject& project, const InterleaveJob& job,
                              const std::string& path) {
    const std::string base = BaseOf(path);
    std::vector<std::string> files;
    InterleaveOutcome outcome = ForEachPreparedView(project, job, [&](int j, CImage&& prepared) {
        SaveView(prepared, base + std::to_string(j) + ".bmp", files);
        return true;
    });
    outcome.files = std::move(files);
    return outcome;
}

InterleaveOutcome ExportAnaglyph(PrintProject& project, const InterleaveJob& job,
                                 const std::string& path) {
    const std::string file = BaseOf(path) + "_anag.bmp";
    const int N = project.viewCount;
    CImage previous;  // view 0, prepared
    std::vector<std::string> files;
    InterleaveOutcome outcome = ForEachPreparedView(project, job, [&](int j, CImage&& prepared) {
        if (j == 1) {
            if (N > 2) {
                ShowUserMessage(kAnaglyphNeedsTwo);
                return false;
            }
            prepared = ToTrueColour(std::move(prepared));
            TakeRedChannel(prepared, previous);
            SaveView(prepared, file, files);
        }
        previous = ToTrueColour(std::move(prepared));
        return true;
    });
    outcome.files = std::move(files);
    return outcome;
}

}  // namespace pelorin
