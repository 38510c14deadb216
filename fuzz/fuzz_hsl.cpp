// The scene file reader on arbitrary bytes: it must never crash, hang or
// allocate without bound, whatever the lines say.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "LayerList.h"
#include "SceneFile.h"

namespace fuzz = pelorin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silenced = (fuzz::SilenceMessages(), true);
    (void)silenced;
    const std::string path = fuzz::WriteInputFile(data, size, ".hsl");
    if (path.empty())
        return 0;

    pelorin::LayerList layers;
    pelorin::SceneHeader header;
    pelorin::LoadScene(layers, path, header);
    // What was read must survive being written back.
    pelorin::SaveScene(layers, path, header);
    std::remove(path.c_str());
    return 0;
}
