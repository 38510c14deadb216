// Enhanced metafiles through the record check, libemf2svg and librsvg. A small
// pixel budget keeps each run quick whatever page size a header claims.
#include <cstddef>
#include <cstdint>

#include "decode/EmfRender.h"

// fontconfig (text layout) keeps its font patterns for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImage image;
    pelorin::decode::RenderEmf(data, size, 250'000, image);
    return 0;
}
