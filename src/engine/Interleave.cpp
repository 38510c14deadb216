// The interleave computation. Every view is prepared, resampled to n lines
// per lens (its strip) and copied, mirrored, into the lens blocks of one
// output picture; the margin carries a coloured alignment strip. The views
// come from the view feed: a strip reads two neighbouring columns (3D) or
// rows (Flip) of the prepared view for each of its own, so most views are
// decoded and prepared only there.
#include "Interleave.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "CoordinateTransform.h"
#include "InterleaveGeometry.h"
#include "InterleaveKernels.h"
#include "InterleaveOpening.h"
#include "PartialPrepare.h"
#include "PrintProject.h"
#include "UserMessages.h"
#include "ViewFeed.h"

namespace pelorin {

namespace {

constexpr const char* kSaveFailed = "La sauvegarde a échoué";

// How a prepared view of pw x ph pixels is resampled to the strip: n lines
// per lens across the lens direction, the zone's size along it.
struct StripScale {
    double cx, cy, scaleX, scaleY;
};
StripScale StripScaleOf(double pw, double ph, const InterleaveGeometry& g, bool flip, int zoneWidth,
                        int zoneHeight) {
    const double lines = static_cast<double>(g.n) * g.nL;
    return {(pw - 1) * 0.5, ph * 0.5, flip ? zoneWidth / (pw - 1) : lines / (pw - 1),
            flip ? lines / ph : zoneHeight / ph};
}

// The geometry of the strips: known once view 0's size is. View 0's
// planning publishes it as soon as the file's header is read, or the
// computation once view 0 is decoded (a file without a plan, or unreadable);
// the other views' planning waits for it, which never waits on them in turn.
struct StripGeometry {
    InterleaveGeometry g;
    int zoneWidth = 0, zoneHeight = 0;
};

// The strips as a sampling of the prepared views, distributed into the
// output picture as they come.
class StripSampling : public ViewSampling {
  public:
    StripSampling(const PrintProject& project, const InterleaveJob& job)
        : m_project(project),
          m_request{project.viewCount, 0,       0, job.widthCm, job.heightCm, job.lpi,
                    job.marginMm,      job.flip} {}

    // The geometry, once (the first publication holds).
    void Publish(const StripGeometry& geometry) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_known)
            return;
        m_geometry = geometry;
        m_known = true;
        m_published.notify_all();
    }
    // Where the strips go, once the geometry is known.
    void Begin(CImage& out) {
        m_out = &out;
        const InterleaveGeometry& g = m_geometry.g;
        m_layout = {m_request.viewCount, g.n, g.nL, g.marginPx, m_request.flip};
    }

    bool ReadsOf(size_t k, uint32_t w, uint32_t h, const ViewAlignment& al,
                 PixelReads& reads) override {
        const StripGeometry sg = GeometryFor(k, w, h);
        const InterleaveGeometry& g = sg.g;
        const uint32_t pw = PreparedWidth(al), ph = PreparedHeight(al);
        if (!g.ok || g.stripWidth < 1 || g.stripHeight < 1 || pw < 2)
            return false;
        const StripScale sc = StripScaleOf(pw, ph, g, m_request.flip, sg.zoneWidth, sg.zoneHeight);
        reads = ScaleFixedReads(pw, ph, sc.cx, sc.cy, g.stripWidth, g.stripHeight, sc.scaleX,
                                sc.scaleY);
        return !reads.columns.empty() && !reads.rows.empty();
    }
    bool TakePart(int j, const CStdImage& picture, const ViewAlignment& al,
                  PixelReads reads) override {
        return TakeStripOf(j, picture, al, std::move(reads));
    }
    bool TakePart(int j, const SparsePicture& picture, const ViewAlignment& al,
                  PixelReads reads) override {
        return TakeStripOf(j, picture, al, std::move(reads));
    }
    void TakeWhole(int j, CImage&& prepared) override {
        CImage strip;
        const InterleaveGeometry& g = m_geometry.g;
        if (!prepared.IsEmpty() && g.stripWidth >= 1 && g.stripHeight >= 1) {
            const StripScale sc = ScaleOf(prepared.GetWidth(), prepared.GetHeight());
            CCoordinateTransform::ScaleFixed(prepared, strip, sc.cx, sc.cy, g.stripWidth,
                                             g.stripHeight, sc.scaleX, sc.scaleY, 0);
        }
        DistributeStrip(strip, *m_out, m_layout, j);
    }
    // A part's memory goes to the next decoding; a whole picture's is freed.
    bool RecyclesParts() const override { return true; }
    bool RecyclesWholePictures() const override { return false; }

  private:
    StripScale ScaleOf(double pw, double ph) const {
        return StripScaleOf(pw, ph, m_geometry.g, m_request.flip, m_geometry.zoneWidth,
                            m_geometry.zoneHeight);
    }

    // The geometry for planning file k of w x h pixels: file 0 sets it.
    StripGeometry GeometryFor(size_t k, uint32_t w, uint32_t h) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (k == 0 && !m_known) {
            float zoneH = 0.0f, zoneW = 0.0f;
            MeasureZoneOfSize(m_project, w, h, zoneH, zoneW);
            InterleaveRequest request = m_request;
            request.zoneWidth = static_cast<int>(zoneW);
            request.zoneHeight = static_cast<int>(zoneH);
            m_geometry = {ComputeInterleaveGeometry(request), request.zoneWidth,
                          request.zoneHeight};
            m_known = true;
            m_published.notify_all();
        }
        m_published.wait(hold, [this] { return m_known; });
        return m_geometry;
    }

    // The strip computed from the prepared pixels it reads alone: the bytes
    // the whole preparation's strip has.
    template <class Picture>
    bool TakeStripOf(int j, const Picture& picture, const ViewAlignment& al, PixelReads reads) {
        const InterleaveGeometry& g = m_geometry.g;
        const StripScale sc = ScaleOf(PreparedWidth(al), PreparedHeight(al));
        CImage strip;
        if (!PrepareInPart(picture, al, std::move(reads), m_part) ||
            !ScaleFixedFromPart(m_part, strip, sc.cx, sc.cy, g.stripWidth, g.stripHeight, sc.scaleX,
                                sc.scaleY))
            return false;
        DistributeStrip(strip, *m_out, m_layout, j);
        return true;
    }

    const PrintProject& m_project;
    const InterleaveRequest m_request;  // the job's; the zone comes from view 0
    std::mutex m_lock;
    std::condition_variable m_published;
    bool m_known = false;
    StripGeometry m_geometry;
    CImage* m_out = nullptr;
    LensLayout m_layout{};
    PartialPicture m_part;  // working memory kept from view to view
};

// Hands out as resultImage and resultPreview.
void KeepResult(PrintProject& project, CImage&& out, InterleaveOutcome& outcome) {
    const int ow = static_cast<int>(out.GetWidth());
    const int oh = static_cast<int>(out.GetHeight());
    const int dw = project.previewWidth;
    const int dh = project.previewHeight;
    CCoordinateTransform::ScaleFixed(out, project.resultPreview, ow / 2, oh / 2, dw, dh,
                                     static_cast<double>(dw) / ow, static_cast<double>(dh) / oh, 0);
    // A copy at scale 1 about (w div 2, h div 2) samples every pixel at its
    // own integer position with zero weight on its neighbours: the bytes are
    // out's own, so the picture is handed over instead of copied.
    project.resultImage = std::move(out);
    outcome.width = static_cast<int>(project.resultImage.GetWidth());
    outcome.height = static_cast<int>(project.resultImage.GetHeight());
}

}  // namespace

InterleaveOutcome ComputeInterleave(PrintProject& project, const InterleaveJob& job) {
    InterleaveOutcome outcome;
    // Each file is decoded on a worker ahead of its use, keeping only the
    // pixels its strip reads (so two files in flight hold little memory); a
    // view that needs its whole picture delays the next decoding until its
    // preparation holds at most two full-size pictures (after the fit, step
    // 2). View 0's picture gives the zone's size and is then prepared
    // without being read again.
    StripSampling sampling(project, job);
    ViewFeed feed(project, project.viewCount, sampling, job.progress);
    InterleaveOpening opening;
    const auto publish = [&sampling](const InterleaveOpening& o) {
        sampling.Publish({o.g, o.request.zoneWidth, o.request.zoneHeight});
    };
    if (!OpenInterleave(project, job, feed.Decoder(), publish, opening, outcome))
        return outcome;
    const InterleaveGeometry& g = opening.g;
    CImage out;
    // Black at allocation; a zone of 0 (view 0 unreadable) leaves it empty
    // and the results come out empty.
    if (g.outWidth > 0 && g.outHeight > 0)
        out.Alloc(static_cast<uint32_t>(g.outWidth), static_cast<uint32_t>(g.outHeight), 24);
    PaintAlignmentStrip(out, {project.viewCount, g.n, g.nL, g.marginPx, job.flip}, g.marginLenses);
    sampling.Begin(out);
    feed.Run(true, opening.firstLoaded, std::move(opening.firstPicture));
    if (!out.IsEmpty())
        KeepResult(project, std::move(out), outcome);
    outcome.computed = true;
    return outcome;
}

bool SaveResult(const PrintProject& project, const std::string& path) {
    if (project.resultImage.Save(path))
        return true;
    ShowUserMessage(kSaveFailed);
    return false;
}

}  // namespace pelorin
