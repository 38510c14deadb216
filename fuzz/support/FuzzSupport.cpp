// Shared start-up and helpers of every fuzz target.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "StdImage.h"
#include "UserMessages.h"

// A few bytes can claim a picture of gigabytes (a run-length BMP, a TGA
// header); clearing that much memory under the sanitizers takes longer than
// the run's time-out and teaches the fuzzer nothing about the parsers. The
// targets therefore work under a small budget; the refusal path they reach
// instead is the same as for pictures over the program's real budget.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CStdImage::SetMemoryBudgetBytes(uint64_t{64} << 20);
    return 0;
}

namespace pelorin::fuzz {

namespace {
class QuietSink : public MessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};
}  // namespace

void SilenceMessages() {
    static QuietSink quiet;
    SetMessageSink(&quiet);
}

std::string WriteInputFile(const uint8_t* data, size_t size, const char* suffix) {
    const std::string path = "/tmp/pelorin-fuzz-" + std::to_string(::getpid()) + "-input" + suffix;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "";
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written ? path : "";
}

void CheckSizeReader(bool decoded, uint32_t decodedWidth, uint32_t decodedHeight, bool sized,
                     uint32_t width, uint32_t height) {
    if (decoded && (!sized || width != decodedWidth || height != decodedHeight)) {
        std::fprintf(stderr, "size reader disagrees: decoded %ux%u, header %s %ux%u\n",
                     decodedWidth, decodedHeight, sized ? "gives" : "refused", width, height);
        std::abort();
    }
}

void DecodeWithSizeCheck(Decoder decode, SizeReader readSize, const uint8_t* data, size_t size) {
    CImage image;
    const bool decoded = decode(data, size, image);
    uint32_t width = 0, height = 0;
    const bool sized = readSize(data, size, width, height);
    CheckSizeReader(decoded, image.GetWidth(), image.GetHeight(), sized, width, height);
}

}  // namespace pelorin::fuzz
