/*
 * Writes a file through a uniquely named temporary beside the target. Write gathers bytes in a 1
 * MiB buffer. Commit flushes, closes and renames the temporary over the target. Any failed step
 * clears m_ok, and then Commit or the destructor removes the temporary.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace pelorin {
namespace {
constexpr size_t kBufferSize = 1 << 20;

bool WriteAll(int fd, const char* p, size_t left) {
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop sends the rest. An interrupted call
        // is retried.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) : m_path(path) {
    // With no path, m_fd stays -1: Ok() is false and Commit returns false.
    if (path.empty())
        return;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // mkstemp replaces the six X characters in place, so the buffer must end in a zero.
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with the terminating zero
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0)
        return;
    m_temp = name.data();
    // mkstemp creates 0600; give the file the mode a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    m_buffer.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

void AtomicFileWriter::Flush() {
    if (m_fd < 0 || m_buffer.empty())
        return;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
        m_ok = false;
    m_buffer.clear();
}

void AtomicFileWriter::Write(const void* data, size_t size) {
    if (!Ok())
        return;
    const char* p = static_cast<const char*>(data);
    // With 600 KiB buffered, a 500 KiB write flushes first and is then appended. Writes of 1 MiB
    // or more go straight to the file after the flush, so bytes keep their order.
    if (m_buffer.size() + size > kBufferSize)
        Flush();
    if (size >= kBufferSize) {
        if (!WriteAll(m_fd, p, size))
            m_ok = false;
        return;
    }
    m_buffer.append(p, size);
}

bool AtomicFileWriter::Commit() {
    if (m_fd < 0)
        return false;
    Flush();
    const int fd = m_fd;
    // m_fd is cleared before closing so the destructor neither closes twice nor unlinks.
    m_fd = -1;
    bool ok = m_ok;
    if (::close(fd) != 0)
        ok = false;
    // The target is replaced only if every write and the close succeeded.
    if (ok && std::rename(m_temp.c_str(), m_path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(m_temp.c_str());
    return ok;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    AtomicFileWriter writer(path);
    writer.Write(data, size);
    return writer.Commit();
}

}  // namespace pelorin
