#pragma once
// The views of a project as the interleaves take them, one after the other.
//
// Each file is decoded ahead on a worker; when the view's alignment allows
// it, only the pixels its prepared view's sampling reads are kept (the
// decoding plan is the preparation's needs run backwards from the pixels
// read) and the view is prepared only at those pixels. Otherwise the whole
// view is prepared, the case "every pixel read". The two interleaves (lenses
// per picture column, lines at the printer's resolution) are two samplings
// of this one feed: a sampling says which pixels of a prepared view it reads
// and takes the view prepared there, or whole.
#include <cstddef>
#include <cstdint>

#include "ComputeProgress.h"
#include "DecodeAhead.h"
#include "PartialPrepare.h"
#include "PrepareView.h"

namespace pelorin {

class ViewSampling {
  public:
    virtual ~ViewSampling() = default;
    // The pixels of view k's prepared picture (alignment al, of a w x h file)
    // the sampling reads; false when it needs the whole prepared view. Runs
    // on the decoding workers too, for the files ahead.
    virtual bool ReadsOf(size_t k, uint32_t w, uint32_t h, const ViewAlignment& al,
                         PixelReads& reads) = 0;
    // View j prepared only at reads (picture decoded whole, 24-bit, or in
    // part; ApplyIntensity done). False when the picture lacks a pixel the
    // preparation reads.
    virtual bool TakePart(int j, const CStdImage& picture, const ViewAlignment& al,
                          PixelReads reads) = 0;
    virtual bool TakePart(int j, const SparsePicture& picture, const ViewAlignment& al,
                          PixelReads reads) = 0;
    // View j prepared whole (24-bit, or empty: the view stays black).
    virtual void TakeWhole(int j, CImage&& prepared) = 0;
    // Whether the memory of a view decoded in part, or of one decoded whole
    // and prepared in part, goes to the next decoding (what each sampling
    // measured best: parts that differ in size keep the largest one's pages).
    virtual bool RecyclesParts() const = 0;
    virtual bool RecyclesWholePictures() const = 0;
};

class ViewFeed {
  public:
    ViewFeed(const PrintProject& project, int count, ViewSampling& sampling,
             ComputeProgress* progress);
    // The decoder, for a caller that takes view 0 first (its size sets the
    // sampling's geometry) and hands it to Run.
    DecodeAhead& Decoder() { return m_decoder; }
    // Every view in order to the sampling, with its caption and progress.
    // firstTaken: view 0 was taken already, as (firstLoaded, first).
    void Run(bool firstTaken = false, bool firstLoaded = false, SparsePicture first = {});
    // Views prepared only at the pixels read.
    int ViewsInPart() const { return m_viewsInPart; }

  private:
    bool Plan(size_t k, uint32_t w, uint32_t h, SparsePicture& plan);
    bool FeedView(int j, bool loaded, SparsePicture& kept);
    template <class Picture>
    bool FeedInPart(int j, Picture& picture, const PrepareProgress& stepper);

    const PrintProject& m_project;
    int m_count;
    ViewSampling& m_sampling;
    ComputeProgress* m_progress;
    DecodeAhead m_decoder;
    int m_viewsInPart = 0;
};

}  // namespace pelorin
