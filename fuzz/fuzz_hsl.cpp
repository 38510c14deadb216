// The scene file reader on arbitrary bytes: it must never crash, hang or
// allocate without bound, whatever the lines say.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "LayerList.h"
#include "SceneFile.h"
#include "UserMessages.h"

namespace {
class QuietSink : public pelorin::MessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink quiet;
    static const bool installed = (pelorin::SetMessageSink(&quiet), true);
    (void)installed;
    static const std::string path = "/tmp/pelorin-fuzz-hsl-" + std::to_string(::getpid()) + ".hsl";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    pelorin::LayerList layers;
    pelorin::SceneHeader header;
    pelorin::LoadScene(layers, path, header);
    // What was read must survive being written back.
    pelorin::SaveScene(layers, path, header);
    std::remove(path.c_str());
    return 0;
}
