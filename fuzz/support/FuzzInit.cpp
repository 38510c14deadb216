// Shared start-up of every fuzz target.
#include "StdImage.h"

// A few bytes can claim a picture of gigabytes (a run-length BMP, a TGA
// header); clearing that much memory under the sanitizers takes longer than
// the run's time-out and teaches the fuzzer nothing about the parsers. The
// targets therefore work under a small budget; the refusal path they reach
// instead is the same as for pictures over the program's real budget.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CStdImage::SetMemoryBudgetBytes(uint64_t{64} << 20);
    return 0;
}
