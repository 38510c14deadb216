/*
 * Allocates pixel blocks from the heap or, on Linux where huge-page advice exists, as anonymous
 * mappings aligned to 2 MiB, and records in each block's deleter how to give it back.
 * AllocateZeroedBlock relies on the mapped path because a fresh mapping reads as zeros.
 */
#include "LargeBlock.h"

#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pelorin {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;

}  // namespace

void PixelBlockFree::operator()(uint8_t* block) const {
    switch (m_kind) {
        case Kind::Heap:
            delete[] block;
            break;
        case Kind::Mapped:
#if defined(__linux__)
            if (block)
                ::munmap(block, m_mappedBytes);
#endif
            break;
        case Kind::Borrowed:
            break;
    }
}

PixelBlock AllocatePixelBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The upper bound keeps the span sum from overflowing. For example, bytes of 3 MiB + 1 give a
    // length of 3 MiB + 4 KiB and a span of 5 MiB; mmap returns page-aligned memory, so the
    // aligned start lies at most 2 MiB - 4 KiB in and the kept stretch always fits.
    if (bytes >= kHugePage && bytes <= SIZE_MAX / 2) {
        const size_t length = (bytes + kPage - 1) & ~(kPage - 1);
        // Over-allocate by one huge page less a page, keep the stretch that
        // starts on a 2 MiB boundary and give the rest back.
        const size_t span = length + kHugePage - kPage;
        void* raw =
            ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return PixelBlock();
        const uintptr_t rawAt = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t at = (rawAt + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
        if (at > rawAt)
            ::munmap(raw, at - rawAt);
        if (rawAt + span > at + length)
            ::munmap(reinterpret_cast<void*>(at + length), rawAt + span - (at + length));
        uint8_t* block = reinterpret_cast<uint8_t*>(at);
        ::madvise(block, length & ~(kHugePage - 1), MADV_HUGEPAGE);
        return PixelBlock(block, PixelBlockFree(PixelBlockFree::Kind::Mapped, length));
    }
#endif
    // A failed heap allocation gives a null, that is empty, block.
    return PixelBlock(new (std::nothrow) uint8_t[bytes]);
}

PixelBlock AllocateZeroedBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Blocks from 256 KiB are rounded up to whole 2 MiB so they take the mapped path; a failed
    // mapping returns empty instead of falling back to the heap.
    if (bytes >= (size_t{256} << 10) && bytes <= SIZE_MAX / 2)
        return AllocatePixelBlock((bytes + kHugePage - 1) & ~(kHugePage - 1));  // fresh: zeros
#endif
    return PixelBlock(new (std::nothrow) uint8_t[bytes]());
}

size_t ReusableBlockBytes(size_t bytes) {
    if (bytes < kHugePage || bytes > SIZE_MAX / 2)
        return bytes;
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

void KeepHeapMemory() {
#if defined(__GLIBC__)
    // Blocks of 2 MiB and more are mapped by AllocatePixelBlock; the heap
    // serves the rest (rows, tables, strips) and keeps what is freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

PixelBlock BorrowPixelBlock(uint8_t* block) {
    return PixelBlock(block, PixelBlockFree(PixelBlockFree::Kind::Borrowed, 0));
}

}  // namespace pelorin
