#include "DecodeAhead.h"

#include <system_error>
#include <utility>

#include "ImageFile.h"

namespace pelorin {

DecodeAhead::DecodeAhead(std::vector<std::string> paths, size_t ahead)
    : m_paths(std::move(paths)), m_ahead(ahead), m_pending(m_paths.size()) {}

DecodeAhead::DecodeAhead(std::vector<std::string> paths, size_t ahead, Planner planner)
    : m_paths(std::move(paths)),
      m_ahead(ahead),
      m_pending(m_paths.size()),
      m_planner(std::move(planner)) {}

DecodeAhead::~DecodeAhead() {
    for (auto& f : m_pending)
        if (f.valid())
            f.wait();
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
    for (; m_started <= last && m_started < m_paths.size(); ++m_started) {
        try {
            m_pending[m_started] =
                std::async(std::launch::async, &DecodeAhead::DecodeAt, this, m_started,
                           std::move(m_spare), std::move(m_spareKept));
        } catch (...) {
            // No thread to be had: the file is decoded when it is taken.
            m_pending[m_started] =
                std::async(std::launch::deferred, &DecodeAhead::DecodeAt, this, m_started,
                           std::move(m_spare), std::move(m_spareKept));
        }
        m_spare.Empty();
        m_spareKept = SparsePicture();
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
        d.sparse.width = d.image.GetWidth();
        d.sparse.height = d.image.GetHeight();
        static_cast<CStdImage&>(d.sparse.whole) = std::move(d.image);
    }
    picture = std::move(d.sparse);
    return true;
}

bool DecodeAhead::TakeDecoded(size_t k, Decoded& d) {
    if (k >= m_paths.size() || (k < m_started && !m_pending[k].valid()))
        return false;
    // File k itself is decoded on the calling thread when nothing was started
    // for it yet; the ones after it start on other threads.
    if (k >= m_started) {
        m_started = k + 1;
        Start(k + m_ahead);
        d = DecodeAt(k, std::move(m_spare), std::move(m_spareKept));
        m_spare.Empty();
        m_spareKept = SparsePicture();
    } else {
        Start(k + m_ahead);
        d = m_pending[k].get();
    }
    return d.ok;
}

}  // namespace pelorin
