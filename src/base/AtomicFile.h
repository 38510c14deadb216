#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file in the same folder, which then replaces the target.
#include <cstddef>
#include <string>

namespace pelorin {

// Streams a file into a temporary beside the target; Commit renames it over
// the target. Destroying an uncommitted writer removes the temporary, so a
// failed save leaves any earlier file as it was.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Ok() const { return m_fd >= 0 && m_ok; }
    // Buffered; a write error makes Ok() false and Commit fail.
    void Write(const void* data, size_t size);
    bool Commit();

  private:
    void Flush();

    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    bool m_ok = true;
    std::string m_buffer;
};

// Returns false (target untouched, no temporary left) when any step fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace pelorin
