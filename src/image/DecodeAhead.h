#pragma once
// Decodes picture files ahead of their use, on the pool's workers.
//
// Decoding a large file is single-threaded work; a job that goes through a list
// of files (loading a project, computing a print) can decode the next files
// while it works on the current one. Taking file k starts the files up to
// k + ahead; Start begins one earlier than that, at the moment the caller has
// the memory for it. Either way no more than the files started are alive
// beside the caller's own pictures. Decoding writes no message: the caller
// reports a failed file when it takes it, in its own order.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SparsePicture.h"
#include "StdImage.h"

namespace pelorin {

class DecodeAhead {
  public:
    DecodeAhead(std::vector<std::string> paths, size_t ahead);
    // Decodes file k keeping the pixels planner(k, ...) chooses
    // (LoadImageFileSparse); take them with TakeSparse. The planner runs on
    // the decoding threads.
    using Planner =
        std::function<bool(size_t k, uint32_t width, uint32_t height, SparsePicture& plan)>;
    DecodeAhead(std::vector<std::string> paths, size_t ahead, Planner planner);
    // Waits for the decodings still running (their results are dropped).
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // LoadImageFile(paths[k], image): the result of the decoding of file k,
    // started now if it was not yet. Files must be taken in increasing order;
    // taking one twice or out of range returns false.
    bool Take(size_t k, CStdImage& image);
    // The same as a picture kept in part (a decoder made with a planner) or
    // whole (in picture.whole).
    bool TakeSparse(size_t k, SparsePicture& picture);
    // Starts the decoding of the files up to k (those not started yet).
    void Start(size_t k);
    // Hands back a picture the caller is done with: the next decoding started
    // writes into its memory when the file is a JPEG of its size, instead of
    // into fresh pages the system must clear first.
    void Recycle(CStdImage&& picture);
    // The same for a picture kept in part: its bands' memory goes to the next
    // decoding started.
    void Recycle(SparsePicture&& picture);

  private:
    struct Decoded {
        bool ok = false;
        CStdImage image;
        SparsePicture sparse;
    };
    struct Pending;
    static Decoded DecodeFile(const std::string& path, CStdImage reuse);
    Decoded DecodeAt(size_t k, CStdImage reuse, SparsePicture reuseKept) const;
    bool TakeDecoded(size_t k, Decoded& d);
    static void DecodePending(void* pending);

    std::vector<std::string> m_paths;
    size_t m_ahead;
    size_t m_started = 0;  // files [0, m_started) have a decoding or were skipped
    // A decoding started and not yet taken, by file; empty when there is none.
    std::vector<std::unique_ptr<Pending>> m_pending;
    std::vector<bool> m_deferred;  // started, to be decoded when taken
    CStdImage m_spare;             // from Recycle, for the next decoding started
    SparsePicture m_spareKept;
    Planner m_planner;
};

}  // namespace pelorin
