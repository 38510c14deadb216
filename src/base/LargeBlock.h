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
    enum class Kind : uint8_t { Heap, Mapped, Borrowed };
    PixelBlockFree() = default;
    PixelBlockFree(Kind kind, size_t mappedBytes) : m_kind(kind), m_mappedBytes(mappedBytes) {}
    void operator()(uint8_t* block) const;

  private:
    Kind m_kind = Kind::Heap;
    size_t m_mappedBytes = 0;
};

using PixelBlock = std::unique_ptr<uint8_t[], PixelBlockFree>;

// bytes of uninitialised memory (empty when there is not enough).
PixelBlock AllocatePixelBlock(size_t bytes);

// bytes of zeros. Working tables from a quarter megabyte on are mapped in
// whole huge pages, which the system hands out cleared: no page is written
// before it is used and a megabyte costs one fault, not 256.
PixelBlock AllocateZeroedBlock(size_t bytes);

// The bytes worth asking for a block that will be reused for blocks of
// similar sizes: from 2 MiB on, whole huge pages (the last one is paid for
// in full by one fault), below that the bytes themselves.
size_t ReusableBlockBytes(size_t bytes);

// One block kept from use to use (the pixels of one view, then of the next):
// it grows, in whole huge pages, only when asked for more than it holds.
class ReusableBlock {
  public:
    // At least bytes of memory, or null when there is not enough. When the
    // block has to grow, what it held (and anything pointing into it) is gone.
    uint8_t* Reserve(size_t bytes);
    const uint8_t* Data() const { return m_block.get(); }

  private:
    PixelBlock m_block;
    size_t m_bytes = 0;
};

// Keeps freed heap memory for reuse instead of handing it back to the
// system: a program that allocates and frees pictures' working memory over
// and over (one view after the other) then faults its pages in once.
void KeepHeapMemory();

// Memory owned elsewhere, handed out as a block that is never freed: the
// owner must outlive it.
PixelBlock BorrowPixelBlock(uint8_t* block);

}  // namespace pelorin
