#pragma once
// Memory advice for large pixel blocks.
#include <cstddef>

namespace pelorin {

// Asks the kernel to back the 2 MiB-aligned interior of a freshly allocated
// block with huge pages. Each 4 KiB page of a new block costs a page fault on
// first touch; on virtual machines such a fault costs more than writing the
// page, so a full-resolution picture (tens of megabytes) spent most of its
// time in faults. With huge pages it is a few dozen faults. Blocks below a
// few megabytes, and systems without the advice, are left alone.
void AdviseLargeBlock(void* block, size_t bytes);

}  // namespace pelorin
