#pragma once
// Bounds-checked reading of a file held in memory, for the readers that parse
// headers themselves (TGA, PSD). Every read past the end fails softly: the
// reader remembers the failure and returns zeros, so a parser can read a whole
// header and check ok() once instead of testing each field.
#include <cstddef>
#include <cstdint>

#include "ByteOrder.h"
#include "DecodeCommon.h"
#include "StdImage.h"

namespace pelorin::decode {

class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    const uint8_t* here() const { return m_data + m_pos; }

    // Moves to an absolute offset; fails when it lies beyond the end.
    bool Seek(size_t offset) {
        if (offset > m_size)
            return Fail();
        m_pos = offset;
        return m_ok;
    }
    bool Skip(uint64_t count) {
        if (count > remaining())
            return Fail();
        m_pos += static_cast<size_t>(count);
        return m_ok;
    }
    // Returns a pointer to the next count bytes and moves past them, or
    // nullptr when the file holds fewer.
    const uint8_t* Take(uint64_t count) {
        if (count > remaining()) {
            Fail();
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += static_cast<size_t>(count);
        return p;
    }

    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t Le16() {
        const uint8_t* p = Take(2);
        return p ? pelorin::Le16(p) : 0;
    }
    uint16_t Be16() {
        const uint8_t* p = Take(2);
        return p ? pelorin::Be16(p) : 0;
    }
    uint32_t Be32() {
        const uint8_t* p = Take(4);
        return p ? pelorin::Be32(p) : 0;
    }
    uint64_t Be64() {
        const uint64_t high = Be32();
        return (high << 32) | Be32();
    }

  private:
    bool Fail() {
        m_ok = false;
        m_pos = m_size;
        return false;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace pelorin::decode
