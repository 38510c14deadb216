// The device-resolution print of a project: the views from the view feed,
// each reduced to the device lines it shows as it comes, then the picture
// written band by band.
#include <algorithm>
#include <utility>

#include "DeviceInterleave.h"
#include "InterleaveGeometry.h"
#include "PrintProject.h"
#include "UserMessages.h"
#include "ViewFeed.h"

namespace pelorin {

namespace {

// The device lines as a sampling of the prepared views: each view is reduced
// to its lines as its prepared rows are made.
class LineSampling : public ViewSampling {
  public:
    explicit LineSampling(DeviceInterleaver& interleaver) : m_interleaver(interleaver) {}

    bool ReadsOf(size_t k, uint32_t, uint32_t, const ViewAlignment& al,
                 PixelReads& reads) override {
        reads = m_interleaver.ReadsOf(static_cast<int>(k), PreparedWidth(al), PreparedHeight(al));
        return !reads.columns.empty() && !reads.rows.empty();
    }
    bool TakePart(int j, const CStdImage& picture, const ViewAlignment& al,
                  PixelReads reads) override {
        return TakeRows(j, picture, al, reads);
    }
    bool TakePart(int j, const SparsePicture& picture, const ViewAlignment& al,
                  PixelReads reads) override {
        return TakeRows(j, picture, al, reads);
    }
    void TakeWhole(int j, CImage&& prepared) override { m_interleaver.AddView(j, prepared); }
    // The kept pictures differ in size from view to view, so a recycled
    // block would keep the largest one's pages (measured: no faster, 3.6 MiB
    // more at the peak); a whole decoded picture's memory serves the next.
    bool RecyclesParts() const override { return false; }
    bool RecyclesWholePictures() const override { return true; }

  private:
    template <class Picture>
    bool TakeRows(int j, const Picture& picture, const ViewAlignment& al, const PixelReads& reads) {
        return m_interleaver.AddViewByRows(j, PreparedWidth(al), PreparedHeight(al), reads,
                                           [&](const PartRowsConsumer& take, bool withNext) {
                                               return PrepareInPart(picture, al, reads, take,
                                                                    withNext);
                                           });
    }

    DeviceInterleaver& m_interleaver;
};

}  // namespace

DeviceInterleaveOutcome InterleaveAtResolution(const PrintProject& project,
                                               const DevicePrintRequest& request, RowSink& sink,
                                               ComputeProgress* progress, int bandRows) {
    DeviceInterleaveOutcome outcome;
    outcome.geometry = ComputeDevicePrintGeometry(request);
    if (!outcome.geometry.ok) {
        if (!outcome.geometry.message.empty())
            ShowUserMessage(outcome.geometry.message);
        outcome.reported = true;
        return outcome;
    }
    DeviceInterleaver interleaver(request, outcome.geometry);
    LineSampling sampling(interleaver);
    {
        // A file that cannot be read is reported by the preparation.
        ViewFeed feed(project, std::min(request.viewCount, project.viewCount), sampling, progress);
        feed.Run();
        outcome.viewsInPart = feed.ViewsInPart();
    }
    outcome.computed = interleaver.Write(sink, bandRows);
    if (interleaver.OutOfMemory()) {
        ShowUserMessage(kTooLargeMessage);
        outcome.reported = true;
    }
    return outcome;
}

}  // namespace pelorin
