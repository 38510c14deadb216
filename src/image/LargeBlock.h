#pragma once
// Memory for large pixel blocks.
//
// Each 4 KiB page of a new block costs a page fault on first touch; on
// virtual machines such a fault costs far more than writing the page (about
// 15 us against 0.3 us measured here), so a full-resolution picture spent most
// of its time in faults. Blocks of 2 MiB and more are therefore mapped on a
// 2 MiB boundary and their whole 2 MiB stretches asked for huge pages: a
// 64 MiB picture then costs 32 faults instead of 16384. The tail beyond the
// last whole stretch keeps ordinary pages, so a block never holds more memory
// than it asks for. Smaller blocks come from the heap.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelorin {

// Frees a block of AllocatePixelBlock; the default one frees heap memory.
class PixelBlockFree {
  public:
    PixelBlockFree() = default;
    void operator()(uint8_t* block) const;

  private:
    friend std::unique_ptr<uint8_t[], PixelBlockFree> AllocatePixelBlock(size_t bytes);
    friend std::unique_ptr<uint8_t[], PixelBlockFree> BorrowPixelBlock(uint8_t* block);
    enum class Kind : uint8_t { Heap, Mapped, Borrowed };
    PixelBlockFree(Kind kind, size_t mappedBytes) : m_kind(kind), m_mappedBytes(mappedBytes) {}
    Kind m_kind = Kind::Heap;
    size_t m_mappedBytes = 0;
};

using PixelBlock = std::unique_ptr<uint8_t[], PixelBlockFree>;

// bytes of uninitialised memory (empty when there is not enough).
PixelBlock AllocatePixelBlock(size_t bytes);

// Memory owned elsewhere, handed out as a block that is never freed: the
// owner must outlive it.
PixelBlock BorrowPixelBlock(uint8_t* block);

}  // namespace pelorin
