// The interleave computation. Every view is prepared at full resolution,
// resampled to n lines per lens and copied, mirrored, into the lens blocks of
// one output picture; the margin carries a coloured alignment strip.
#include "Interleave.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CoordinateTransform.h"
#include "DecodeAhead.h"
#include "ImageFile.h"
#include "InterleaveGeometry.h"
#include "InterleaveKernels.h"
#include "PartialPrepare.h"
#include "PrepareView.h"
#include "PrintProject.h"
#include "TrueColour.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

constexpr const char* kSaveFailed = "La sauvegarde a échoué";
constexpr const char* kAnaglyphNeedsTwo = "Pour un anaglyphe, il ne faut que deux images...";

std::string CaptionText(int viewNumber) {
    return "calcul de l'image " + std::to_string(viewNumber);
}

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

CImage ResampleToStrip(const CImage& prepared, const InterleaveGeometry& g, bool flip,
                       int zoneWidth, int zoneHeight) {
    CImage strip;
    if (prepared.IsEmpty() || g.stripWidth < 1 || g.stripHeight < 1)
        return strip;
    const StripScale sc =
        StripScaleOf(prepared.GetWidth(), prepared.GetHeight(), g, flip, zoneWidth, zoneHeight);
    CCoordinateTransform::ScaleFixed(prepared, strip, sc.cx, sc.cy, g.stripWidth, g.stripHeight,
                                     sc.scaleX, sc.scaleY, 0);
    return strip;
}

// What the strip of a view of a pictureW x pictureH (24-bit) picture reads of
// its prepared view, when the view can be prepared in part.
struct StripPlan {
    ViewAlignment al;
    StripScale scale{};
    PixelReads reads;
};
bool PlanStrip(const PrintProject& project, const ViewEntry& view, uint32_t pictureW,
               uint32_t pictureH, const InterleaveGeometry& g, bool flip, int zoneWidth,
               int zoneHeight, StripPlan& plan) {
    if (g.stripWidth < 1 || g.stripHeight < 1)
        return false;
    plan.al = AlignmentOf(project, view, pictureW, pictureH);
    const uint32_t pw = PreparedWidth(plan.al), ph = PreparedHeight(plan.al);
    if (!CanPrepareInPart(plan.al) || pw < 2)
        return false;
    plan.scale = StripScaleOf(pw, ph, g, flip, zoneWidth, zoneHeight);
    const StripScale& sc = plan.scale;
    plan.reads =
        ScaleFixedReads(pw, ph, sc.cx, sc.cy, g.stripWidth, g.stripHeight, sc.scaleX, sc.scaleY);
    return !plan.reads.columns.empty() && !plan.reads.rows.empty();
}

// The strip of a planned view from its picture, whole (CStdImage) or decoded
// in part (SparsePicture): intensity, the prepared pixels the strip reads,
// then the strip's resampling. False when the part lacks a pixel it needs.
template <class Picture>
bool StripFromPart(const ViewEntry& view, Picture& picture, StripPlan& plan,
                   const InterleaveGeometry& g, const PrepareProgress& progress,
                   PartialPicture& part, CImage& strip) {
    ApplyIntensity(view, picture);
    for (int step = 1; step <= 5; ++step)
        if (progress)
            progress(step, 5);
    const StripScale& sc = plan.scale;
    const bool ok = PrepareInPart(picture, plan.al, std::move(plan.reads), part) &&
                    ScaleFixedFromPart(part, strip, sc.cx, sc.cy, g.stripWidth, g.stripHeight,
                                       sc.scaleX, sc.scaleY);
    if (progress)
        progress(6, 5);
    return ok;
}

// The strip of one view computed from the prepared pixels it reads alone
// (PartialPrepare.h): the bytes ResampleToStrip gives on the whole prepared
// view. False, picture untouched, when the view needs the whole preparation.
// part is working memory kept from view to view.
bool PartialStrip(const PrintProject& project, const ViewEntry& view, CImage& decoded,
                  const InterleaveGeometry& g, bool flip, int zoneWidth, int zoneHeight,
                  const PrepareProgress& progress, PartialPicture& part, CImage& strip) {
    StripPlan plan;
    if (decoded.IsEmpty() || decoded.GetBits() != 24 ||
        !PlanStrip(project, view, decoded.GetWidth(), decoded.GetHeight(), g, flip, zoneWidth,
                   zoneHeight, plan))
        return false;
    if (!StripFromPart(view, decoded, plan, g, progress, part, strip))
        strip.Empty();
    return true;
}

// The same from a picture decoded in part by the plan of PlanStripDecoding.
// False when the picture lacks a pixel the strip needs (the plan fell short):
// the caller then decodes the file whole.
bool PartialStripOfKept(const PrintProject& project, const ViewEntry& view, SparsePicture& kept,
                        const InterleaveGeometry& g, bool flip, int zoneWidth, int zoneHeight,
                        const PrepareProgress& progress, PartialPicture& part, CImage& strip) {
    StripPlan plan;
    if (!kept.IsSparse() ||
        !PlanStrip(project, view, kept.width, kept.height, g, flip, zoneWidth, zoneHeight, plan))
        return false;
    return StripFromPart(view, kept, plan, g, progress, part, strip);
}

// Rows per band of a picture decoded in part: a few of libjpeg's row groups.
constexpr uint32_t kBandRows = 16;

// The geometry the decoding threads plan with: known once view 0's size is.
// View 0's planner publishes it as soon as the file's header is read, or the
// computation once view 0 is decoded (a file without a plan, or unreadable);
// the other views' planners wait for it, which never waits on them in turn.
struct PublishedGeometry {
    std::mutex lock;
    std::condition_variable published;
    bool known = false;
    InterleaveGeometry g;
    int zoneWidth = 0, zoneHeight = 0;
};

InterleaveGeometry GeometryFor(const PrintProject& project, InterleaveRequest request,
                               uint32_t firstW, uint32_t firstH) {
    float zoneH = 0.0f, zoneW = 0.0f;
    MeasureZoneOfSize(project, firstW, firstH, zoneH, zoneW);
    request.zoneWidth = static_cast<int>(zoneW);
    request.zoneHeight = static_cast<int>(zoneH);
    return ComputeInterleaveGeometry(request);
}

// Keeps of view k's picture the pixels its strip reads (PlanPicturePart).
bool PlanStripDecoding(const PrintProject& project, const InterleaveRequest& request,
                       PublishedGeometry& published, size_t k, uint32_t w, uint32_t h,
                       SparsePicture& kept) {
    InterleaveGeometry g;
    int zoneW = 0, zoneH = 0;
    {
        std::unique_lock<std::mutex> hold(published.lock);
        if (k == 0 && !published.known) {
            published.g = GeometryFor(project, request, w, h);
            float zh = 0.0f, zw = 0.0f;
            MeasureZoneOfSize(project, w, h, zh, zw);
            published.zoneWidth = static_cast<int>(zw);
            published.zoneHeight = static_cast<int>(zh);
            published.known = true;
            published.published.notify_all();
        }
        published.published.wait(hold, [&published] { return published.known; });
        if (!published.g.ok)
            return false;
        g = published.g;
        zoneW = published.zoneWidth;
        zoneH = published.zoneHeight;
    }
    StripPlan plan;
    return k < project.views.size() &&
           PlanStrip(project, project.views[k], w, h, g, request.flip, zoneW, zoneH, plan) &&
           PlanPicturePart(w, h, plan.al, plan.reads, kBandRows, kept);
}

}  // namespace

InterleaveOutcome ComputeInterleave(PrintProject& project, float& widthCm, float& heightCm,
                                    float lpi, bool exportViews, const std::string& exportPath,
                                    bool flip, ComputeProgress* progress, float& marginMm) {
    InterleaveOutcome outcome;
    const int N = project.viewCount;
    InterleaveRequest request{N, 0, 0, widthCm, heightCm, lpi, marginMm, flip};
    // Earlier results go first: whatever stops this computation, no picture of
    // another computation is left to be shown, printed or exported.
    project.resultPreview.Empty();
    project.resultImage.Empty();
    // Values that would divide by zero are refused before anything is read.
    if (const InterleaveGeometry check = ComputeInterleaveGeometry(request);
        !check.ok && check.message == kNonPositiveValuesMessage) {
        ShowUserMessage(check.message);
        return outcome;
    }
    if (N < 1)
        return outcome;

    // The next file is decoded on another thread while the current view is
    // worked on. For the print, each file keeps only the pixels its strip
    // reads (decoded in part, so two files in flight hold little memory);
    // a view that needs its whole picture delays the next decoding until its
    // preparation holds at most two full-size pictures (after the fit, step 2).
    // View 0's picture gives the zone's size and is then prepared without
    // being read again.
    std::vector<std::string> paths;
    for (const ViewEntry& v : project.views)
        paths.push_back(v.path);
    auto published = std::make_shared<PublishedGeometry>();
    DecodeAhead::Planner planner;
    if (!exportViews)
        planner = [&project, request, published](size_t k, uint32_t w, uint32_t h,
                                                 SparsePicture& kept) {
            return PlanStripDecoding(project, request, *published, k, w, h, kept);
        };
    DecodeAhead decoder(std::move(paths), 0, std::move(planner));
    decoder.Start(1);  // nothing else is alive yet: views 0 and 1 decode side by side
    SparsePicture firstPicture;
    const bool firstLoaded = decoder.TakeSparse(0, firstPicture);
    float zoneH = 0.0f, zoneW = 0.0f;
    if (firstLoaded)
        MeasureZoneOfSize(project, firstPicture.width, firstPicture.height, zoneH, zoneW);
    else
        ShowUserMessage("Loading failed");
    request.zoneWidth = static_cast<int>(zoneW);
    request.zoneHeight = static_cast<int>(zoneH);
    const InterleaveGeometry g = ComputeInterleaveGeometry(request);
    {
        std::lock_guard<std::mutex> hold(published->lock);
        if (!published->known) {
            published->g = g;
            published->zoneWidth = request.zoneWidth;
            published->zoneHeight = request.zoneHeight;
            published->known = true;
            published->published.notify_all();
        }
    }
    if (!g.ok) {
        if (!g.message.empty())
            ShowUserMessage(g.message);
        return outcome;
    }
    widthCm = g.widthCm;
    heightCm = g.heightCm;
    marginMm = g.marginMm;
    outcome.n = g.n;
    outcome.nL = g.nL;
    outcome.marginPx = g.marginPx;

    const LensLayout layout{N, g.n, g.nL, g.marginPx, flip};
    CImage out;
    if (!exportViews) {
        // Black at allocation; a zone of 0 (view 0 unreadable) leaves it empty
        // and the results come out empty.
        if (g.outWidth > 0 && g.outHeight > 0)
            out.Alloc(static_cast<uint32_t>(g.outWidth), static_cast<uint32_t>(g.outHeight), 24);
        PaintAlignmentStrip(out, layout, g.marginLenses);
    }

    const std::string base =
        exportPath.size() >= 4 ? exportPath.substr(0, exportPath.size() - 4) : exportPath;
    CImage previous;  // the previous prepared view, for the anaglyph
    PartialPicture part;
    bool previousInPart = false;
    for (int j = 0; j < N; ++j) {
        if (progress) {
            progress->Caption(CaptionText(j + 1), j + 1, N);
            progress->Background();
        }
        // A view computed in part holds no picture beside its decoded one:
        // the next file may then decode while this one does (both cores).
        if (previousInPart)
            decoder.Start(static_cast<size_t>(j) + 1);
        SparsePicture kept;
        bool loaded = j == 0 ? firstLoaded : decoder.TakeSparse(static_cast<size_t>(j), kept);
        if (j == 0)
            kept = std::move(firstPicture);
        const ViewEntry& view = project.views[static_cast<size_t>(j)];
        const PrepareProgress stepper = [progress, &decoder, j](int step, int total) {
            if (step == 2)
                decoder.Start(static_cast<size_t>(j) + 1);
            if (progress)
                progress->Step(step, total);
        };
        if (!exportViews && loaded && kept.IsSparse()) {
            CImage strip;
            previousInPart = PartialStripOfKept(project, view, kept, g, flip, request.zoneWidth,
                                                request.zoneHeight, stepper, part, strip);
            if (previousInPart) {
                decoder.Recycle(std::move(kept));  // its memory for a later file
                if (progress)
                    progress->Background();
                DistributeStrip(strip, out, layout, j);
                continue;
            }
            // The kept pixels fell short of the strip's: the whole picture.
            kept = SparsePicture();
            loaded = LoadImageFile(view.path, kept.whole);
        }
        CImage decoded = std::move(kept.whole);
        if (!exportViews && loaded) {
            CImage strip;
            previousInPart = PartialStrip(project, view, decoded, g, flip, request.zoneWidth,
                                          request.zoneHeight, stepper, part, strip);
            if (previousInPart) {
                decoded.Empty();
                if (progress)
                    progress->Background();
                DistributeStrip(strip, out, layout, j);
                continue;
            }
        }
        previousInPart = false;
        CImage prepared = PrepareDecodedView(project, view, loaded, std::move(decoded), stepper);
        if (progress)
            progress->Background();

        if (exportViews) {
            if (!project.anaglyphPreview) {
                const std::string file = base + std::to_string(j) + ".bmp";
                // A view that could not be read was reported already; a picture
                // that cannot be written is reported here.
                if (!prepared.IsEmpty() && !prepared.Save(file))
                    ShowUserMessage(kSaveFailed);
                else if (!prepared.IsEmpty())
                    outcome.files.push_back(file);
                continue;
            }
            if (j == 1) {
                if (N > 2) {
                    ShowUserMessage(kAnaglyphNeedsTwo);
                    return outcome;
                }
                prepared = ToTrueColour(std::move(prepared));
                TakeRedChannel(prepared, previous);
                const std::string file = base + "_anag.bmp";
                if (!prepared.IsEmpty() && !prepared.Save(file))
                    ShowUserMessage(kSaveFailed);
                else if (!prepared.IsEmpty())
                    outcome.files.push_back(file);
            }
            previous = ToTrueColour(std::move(prepared));
            continue;
        }

        const CImage strip = ResampleToStrip(ToTrueColour(std::move(prepared)), g, flip,
                                             request.zoneWidth, request.zoneHeight);
        DistributeStrip(strip, out, layout, j);
    }

    if (!exportViews && !out.IsEmpty()) {
        const int ow = static_cast<int>(out.GetWidth());
        const int oh = static_cast<int>(out.GetHeight());
        const int dw = project.previewWidth;
        const int dh = project.previewHeight;
        CCoordinateTransform::ScaleFixed(out, project.resultPreview, ow / 2, oh / 2, dw, dh,
                                         static_cast<double>(dw) / ow, static_cast<double>(dh) / oh,
                                         0);
        // A copy at scale 1 about (w div 2, h div 2) samples every pixel at its
        // own integer position with zero weight on its neighbours: the bytes are
        // out's own, so the picture is handed over instead of copied.
        static_cast<CStdImage&>(project.resultImage) = std::move(out);
        outcome.width = static_cast<int>(project.resultImage.GetWidth());
        outcome.height = static_cast<int>(project.resultImage.GetHeight());
    }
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
