#include "DecodeAhead.h"

#include <system_error>
#include <utility>

#include "ImageFile.h"

namespace pelorin {

DecodeAhead::DecodeAhead(std::vector<std::string> paths, size_t ahead)
    : m_paths(std::move(paths)), m_ahead(ahead), m_pending(m_paths.size()) {}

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

void DecodeAhead::Recycle(CStdImage&& picture) {
    if (!picture.IsEmpty())
        m_spare = std::move(picture);
    picture.Empty();
}

void DecodeAhead::Start(size_t last) {
    for (; m_started <= last && m_started < m_paths.size(); ++m_started) {
        const std::string& path = m_paths[m_started];
        try {
            m_pending[m_started] =
                std::async(std::launch::async, DecodeFile, path, std::move(m_spare));
        } catch (...) {
            // No thread to be had: the file is decoded when it is taken.
            m_pending[m_started] =
                std::async(std::launch::deferred, DecodeFile, path, std::move(m_spare));
        }
        m_spare.Empty();
    }
}

bool DecodeAhead::Take(size_t k, CStdImage& image) {
    if (k >= m_paths.size() || (k < m_started && !m_pending[k].valid()))
        return false;
    // File k itself is decoded on the calling thread when nothing was started
    // for it yet; the ones after it start on other threads.
    Decoded d;
    if (k >= m_started) {
        m_started = k + 1;
        Start(k + m_ahead);
        d = DecodeFile(m_paths[k], std::move(m_spare));
        m_spare.Empty();
    } else {
        Start(k + m_ahead);
        d = m_pending[k].get();
    }
    if (!d.ok)
        return false;
    image = std::move(d.image);
    return true;
}

}  // namespace pelorin
