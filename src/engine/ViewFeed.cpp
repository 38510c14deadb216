#include "ViewFeed.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ImageFile.h"
#include "InterleaveOpening.h"
#include "PrintProject.h"
#include "TrueColour.h"

namespace pelorin {

namespace {

// Rows per band of a picture decoded in part: a few of libjpeg's row groups.
constexpr uint32_t kBandRows = 16;

std::vector<std::string> PathsOf(const PrintProject& project, int count) {
    std::vector<std::string> paths;
    for (int j = 0; j < count && j < static_cast<int>(project.views.size()); ++j)
        paths.push_back(project.views[static_cast<size_t>(j)].path);
    return paths;
}

}  // namespace

ViewFeed::ViewFeed(const PrintProject& project, int count, ViewSampling& sampling,
                   ComputeProgress* progress)
    : m_project(project),
      m_count(count),
      m_sampling(sampling),
      m_progress(progress),
      m_decoder(PathsOf(project, count), 0,
                [this](size_t k, uint32_t w, uint32_t h, SparsePicture& plan) {
                    return Plan(k, w, h, plan);
                }) {}

bool ViewFeed::Plan(size_t k, uint32_t w, uint32_t h, SparsePicture& plan) {
    if (k >= m_project.views.size())
        return false;
    const ViewAlignment al = AlignmentOf(m_project, m_project.views[k], w, h);
    PixelReads reads;
    return CanPrepareInPart(al) && m_sampling.ReadsOf(k, w, h, al, reads) &&
           PlanPicturePart(w, h, al, reads, kBandRows, plan);
}

template <class Picture>
bool ViewFeed::FeedInPart(int j, Picture& picture, const PrepareProgress& stepper) {
    const ViewEntry& view = m_project.views[static_cast<size_t>(j)];
    uint32_t w, h;
    if constexpr (std::is_same_v<Picture, SparsePicture>) {
        w = picture.width;
        h = picture.height;
    } else {
        w = picture.GetWidth();
        h = picture.GetHeight();
    }
    const ViewAlignment al = AlignmentOf(m_project, view, w, h);
    PixelReads reads;
    if (!CanPrepareInPart(al) || !m_sampling.ReadsOf(static_cast<size_t>(j), w, h, al, reads))
        return false;
    ApplyIntensity(view, picture);
    for (int step = 1; step <= 5; ++step)
        stepper(step, 5);
    bool ok = m_sampling.TakePart(j, picture, al, std::move(reads));
    if constexpr (!std::is_same_v<Picture, SparsePicture>) {
        if (!ok)
            m_sampling.TakeWhole(j, CImage());  // a step failed: black, as the whole preparation
        ok = true;
    }
    stepper(6, 5);
    return ok;
}

// View j by the road its picture allows. True when it was prepared in part
// (no picture beside the decoded one was alive).
bool ViewFeed::FeedView(int j, bool loaded, SparsePicture& kept) {
    const ViewEntry& view = m_project.views[static_cast<size_t>(j)];
    const PrepareProgress stepper = ViewStepper(m_progress, m_decoder, j);
    if (loaded && kept.IsSparse()) {
        if (FeedInPart(j, kept, stepper)) {
            if (m_sampling.RecyclesParts())
                m_decoder.Recycle(std::move(kept));
            return true;
        }
        // The kept pixels fell short of those read: the whole picture.
        kept = SparsePicture();
        loaded = LoadImageFile(view.path, kept.whole);
    }
    CImage decoded = std::move(kept.whole);
    if (loaded && !decoded.IsEmpty() && decoded.GetBits() == 24 &&
        FeedInPart(j, decoded, stepper)) {
        if (m_sampling.RecyclesWholePictures())
            m_decoder.Recycle(std::move(decoded));
        return true;
    }
    CImage prepared = PrepareDecodedView(m_project, view, loaded, std::move(decoded), stepper);
    m_sampling.TakeWhole(j, ToTrueColour(std::move(prepared)));
    return false;
}

void ViewFeed::Run(bool firstTaken, bool firstLoaded, SparsePicture first) {
    m_decoder.Start(1);  // views 0 and 1 side by side, unless begun already
    bool previousInPart = false;
    for (int j = 0; j < m_count; ++j) {
        ShowViewCaption(m_progress, j, m_count);
        // A view computed in part holds no picture beside its decoded one:
        // the next file may then decode while this one does (both cores).
        if (previousInPart)
            m_decoder.Start(static_cast<size_t>(j) + 1);
        SparsePicture kept;
        bool loaded;
        if (j == 0 && firstTaken) {
            loaded = firstLoaded;
            kept = std::move(first);
        } else {
            loaded = m_decoder.TakeSparse(static_cast<size_t>(j), kept);
        }
        previousInPart = FeedView(j, loaded, kept);
        if (previousInPart)
            ++m_viewsInPart;
        if (m_progress)
            m_progress->Background();
    }
}

}  // namespace pelorin
