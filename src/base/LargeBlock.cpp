#include "LargeBlock.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Mapped blocks freed recently, kept for the next blocks of about their size.
// On a virtual machine the pages the system hands out anew may have to be
// backed by the host first (seen here: 4 ms to 140 ms for 64 MiB depending on
// what else ran), while pages the process already holds cost nothing: a
// computation that frees and allocates view after view reuses its own.
// What is kept still counts in the program's memory: 4 MiB holds a decoding
// plan's tables or a file's bytes; twice that measured no faster on the
// print jobs and raised their peak by as much.
class MappedBlockCache {
  public:
    static constexpr size_t kLimit = size_t{4} << 20;

    // A kept block of length bytes or somewhat more, or null.
    std::pair<uint8_t*, size_t> Take(size_t length) {
        std::lock_guard<std::mutex> hold(m_lock);
        size_t best = m_blocks.size();
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            const size_t have = m_blocks[i].second;
            if (have >= length && have - length <= std::max(kHugePage, length / 4) &&
                (best == m_blocks.size() || have < m_blocks[best].second))
                best = i;
        }
        if (best == m_blocks.size())
            return {nullptr, 0};
        const auto block = m_blocks[best];
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(best));
        m_bytes -= block.second;
        return block;
    }

    // Keeps a freed block, or false when the cache is full.
    bool Keep(uint8_t* block, size_t length) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_bytes + length > kLimit)
            return false;
        m_blocks.emplace_back(block, length);
        m_bytes += length;
        return true;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<uint8_t*, size_t>> m_blocks;
    size_t m_bytes = 0;
};

// Never destroyed: blocks may be freed while the program ends.
MappedBlockCache& Cache() {
    static MappedBlockCache* cache = new MappedBlockCache;
    return *cache;
}

// A block of length bytes (a multiple of the page), from the cache (fresh
// false: any content) or newly mapped (fresh: zeros).
uint8_t* MapBlock(size_t length, size_t& mapped, bool& fresh) {
    const auto kept = Cache().Take(length);
    if (kept.first) {
        mapped = kept.second;
        fresh = false;
        return kept.first;
    }
    // Over-allocate by one huge page less a page, keep the stretch that
    // starts on a 2 MiB boundary and give the rest back.
    const size_t span = length + kHugePage - kPage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t rawAt = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t at = (rawAt + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    if (at > rawAt)
        ::munmap(raw, at - rawAt);
    if (rawAt + span > at + length)
        ::munmap(reinterpret_cast<void*>(at + length), rawAt + span - (at + length));
    uint8_t* block = reinterpret_cast<uint8_t*>(at);
    ::madvise(block, length & ~(kHugePage - 1), MADV_HUGEPAGE);
    mapped = length;
    fresh = true;
    return block;
}

PixelBlock MappedPixelBlock(size_t bytes, bool zeroed) {
    const size_t length = (bytes + kPage - 1) & ~(kPage - 1);
    size_t mapped = 0;
    bool fresh = false;
    uint8_t* block = MapBlock(length, mapped, fresh);
    if (block && zeroed && !fresh)
        std::memset(block, 0, bytes);
    return PixelBlock(block, PixelBlockFree(PixelBlockFree::Kind::Mapped, mapped));
}
#endif

}  // namespace

void PixelBlockFree::operator()(uint8_t* block) const {
    switch (m_kind) {
        case Kind::Heap:
            delete[] block;
            break;
        case Kind::Mapped:
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (block && !Cache().Keep(block, m_mappedBytes))
                ::munmap(block, m_mappedBytes);
#endif
            break;
        case Kind::Borrowed:
            break;
    }
}

PixelBlock AllocatePixelBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage && bytes <= SIZE_MAX / 2)
        return MappedPixelBlock(bytes, false);
#endif
    return PixelBlock(new (std::nothrow) uint8_t[bytes]);
}

PixelBlock AllocateZeroedBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= (size_t{256} << 10) && bytes <= SIZE_MAX / 2)
        return MappedPixelBlock((bytes + kHugePage - 1) & ~(kHugePage - 1), true);
#endif
    return PixelBlock(new (std::nothrow) uint8_t[bytes]());
}

size_t ReusableBlockBytes(size_t bytes) {
    if (bytes < kHugePage || bytes > SIZE_MAX / 2)
        return bytes;
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

uint8_t* ReusableBlock::Reserve(size_t bytes) {
    if (bytes > m_bytes || !m_block) {
        m_block.reset();  // before the new one: never both at once
        m_bytes = 0;
        const size_t size = ReusableBlockBytes(bytes);
        m_block = AllocatePixelBlock(size);
        if (m_block)
            m_bytes = size;
    }
    return m_block.get();
}

void KeepHeapMemory() {
#if defined(__GLIBC__)
    // Blocks of 2 MiB and more are mapped by AllocatePixelBlock; the heap
    // serves the rest (rows, tables, strips) and keeps what is freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // One heap for every thread. The worker pool's threads live as long as
    // the program, so a heap of their own would be opened once, not per
    // view; still, it holds pages of its own: measured on the print jobs
    // (8 views of 12 MP), every job peaked 2 to 6 MB higher without this
    // cap, for no less CPU time. The threads allocate a few tables a view
    // each, so sharing the heap's lock costs nothing measurable.
    mallopt(M_ARENA_MAX, 1);
#endif
}

PixelBlock BorrowPixelBlock(uint8_t* block) {
    return PixelBlock(block, PixelBlockFree(PixelBlockFree::Kind::Borrowed, 0));
}

}  // namespace pelorin
