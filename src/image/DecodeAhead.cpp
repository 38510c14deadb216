/*
 * Decodes a list of image files in order, keeping up to m_ahead files after the one being taken in
 * flight on the shared worker pool. Each file that is started gets a Pending record shared with
 * its worker; taking that file waits on the record. When no worker was free, the file is decoded
 * on the caller's thread instead. With a planner the files are read in part through
 * LoadImageFileSparse; without one, whole. The one spare whole picture and one spare sparse
 * picture handed back through Recycle go to the next decoding started, so its memory is reused.
 * Each file can be taken only once.
 */
#include "DecodeAhead.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "ImageFile.h"
#include "WorkerPool.h"

namespace pelorin {

// One file's decoding on a worker. The worker touches it until it sets done
// (under the lock); the owner frees it only after seeing done.
struct DecodeAhead::Pending {
    const DecodeAhead* owner = nullptr;
    size_t k = 0;
    // The spare buffers moved in at Start; DecodePending moves them on into the decoder.
    CStdImage reuse;
    SparsePicture reuseKept;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    Decoded result;

    void Wait() {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [this] { return done; });
    }
};

void DecodeAhead::DecodePending(void* pending) {
    auto* p = static_cast<Pending*>(pending);
    // The decoding runs outside the lock; only publishing the result and done takes it, so Wait
    // never sees a half-set result.
    Decoded d = p->owner->DecodeAt(p->k, std::move(p->reuse), std::move(p->reuseKept));
    std::lock_guard<std::mutex> hold(p->lock);
    p->result = std::move(d);
    p->done = true;
    p->finished.notify_all();
}

DecodeAhead::DecodeAhead(std::vector<std::string> paths, size_t ahead)
    : DecodeAhead(std::move(paths), ahead, Planner()) {}

DecodeAhead::DecodeAhead(std::vector<std::string> paths, size_t ahead, Planner planner)
    : m_paths(std::move(paths)),
      m_ahead(ahead),
      m_pending(m_paths.size()),
      m_deferred(m_paths.size(), false),
      m_planner(std::move(planner)) {}

DecodeAhead::~DecodeAhead() {
    // Workers hold raw pointers to Pending records and to this owner, so every file still in
    // flight is waited for before destruction.
    for (auto& p : m_pending)
        if (p)
            p->Wait();
}

DecodeAhead::Decoded DecodeAhead::DecodeFile(const std::string& path, CStdImage reuse) {
    Decoded d;
    d.ok = LoadImageFile(path, d.image, std::move(reuse));
    return d;
}

DecodeAhead::Decoded DecodeAhead::DecodeAt(size_t k, CStdImage reuse,
                                           SparsePicture reuseKept) const {
    if (!m_planner)
        return DecodeFile(m_paths[k], std::move(reuse));
    Decoded d;
    d.ok = LoadImageFileSparse(
        m_paths[k],
        [this, k](uint32_t w, uint32_t h, SparsePicture& plan) { return m_planner(k, w, h, plan); },
        d.sparse, std::move(reuseKept));
    return d;
}

void DecodeAhead::Recycle(SparsePicture&& picture) {
    // Only the last picture recycled is kept. A whole picture passed here is dropped, and the
    // argument is emptied either way.
    if (picture.IsSparse())
        m_spareKept = std::move(picture);
    picture = SparsePicture();
}

void DecodeAhead::Recycle(CStdImage&& picture) {
    if (!picture.IsEmpty())
        m_spare = std::move(picture);
    picture.Empty();
}

void DecodeAhead::Start(size_t last) {
    // m_started is the next file to start. For example, with ahead = 2, taking file 0 first raises
    // m_started to 1, and Start(2) then starts files 1 and 2.
    for (; m_started <= last && m_started < m_paths.size(); ++m_started) {
        auto p = std::make_unique<Pending>();
        p->owner = this;
        p->k = m_started;
        p->reuse = std::move(m_spare);
        p->reuseKept = std::move(m_spareKept);
        m_spare.Empty();
        m_spareKept = SparsePicture();
        // No worker to be had: the file is decoded when it is taken.
        if (WorkerPool::Shared().TryRun(&DecodeAhead::DecodePending, p.get())) {
            m_pending[m_started] = std::move(p);
        } else {
            m_deferred[m_started] = true;
            // The spares go back to the owner for the next file, because this one will be decoded
            // later on the taking thread.
            m_spare = std::move(p->reuse);
            m_spareKept = std::move(p->reuseKept);
        }
    }
}

bool DecodeAhead::Take(size_t k, CStdImage& image) {
    Decoded d;
    if (!TakeDecoded(k, d))
        return false;
    image = std::move(d.image);
    return true;
}

bool DecodeAhead::TakeSparse(size_t k, SparsePicture& picture) {
    Decoded d;
    if (!TakeDecoded(k, d))
        return false;
    if (!m_planner) {
        // Decoded whole, as Take gives it.
        d.sparse = SparsePicture();
        // Without a planner the whole image is wrapped with its size, so TakeSparse's caller
        // always receives a SparsePicture.
        d.sparse.width = d.image.GetWidth();
        d.sparse.height = d.image.GetHeight();
        d.sparse.whole = std::move(d.image);
    }
    picture = std::move(d.sparse);
    return true;
}

bool DecodeAhead::TakeDecoded(size_t k, Decoded& d) {
    // Rejects an index past the end, and a file already taken: one that was started and is neither
    // pending nor deferred.
    if (k >= m_paths.size() || (k < m_started && !m_pending[k] && !m_deferred[k]))
        return false;
    // File k itself is decoded on the calling thread when nothing was started
    // for it yet; the ones after it start on workers.
    if (k >= m_started || m_deferred[k]) {
        m_deferred[k] = false;
        // Raising m_started past k before calling Start keeps Start from also launching k on a
        // worker.
        m_started = std::max(m_started, k + 1);
        Start(k + m_ahead);
        // Start has already moved the spares into the first file it launched, so k receives them
        // only when nothing new was started.
        d = DecodeAt(k, std::move(m_spare), std::move(m_spareKept));
        m_spare.Empty();
        m_spareKept = SparsePicture();
    } else {
        // Files ahead are started before waiting, so they decode while k finishes.
        Start(k + m_ahead);
        m_pending[k]->Wait();
        d = std::move(m_pending[k]->result);
        // The record is freed only after Wait has seen done, as the worker no longer touches it
        // then.
        m_pending[k].reset();
    }
    return d.ok;
}

}  // namespace pelorin
