// The project file reader on arbitrary bytes: it must never crash, hang or
// allocate without bound, whatever the lines say.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "PrintProject.h"

namespace fuzz = pelorin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silenced = (fuzz::SilenceMessages(), true);
    (void)silenced;
    const std::string path = fuzz::WriteInputFile(data, size, ".pip");
    if (path.empty())
        return 0;

    pelorin::PrintProject project;
    pelorin::PrintSettings settings;
    project.LoadProject(path, settings, [](int, const std::string&) {});
    // What was read must survive being written back.
    project.SaveProject(path, settings.printWidthCm, settings.printHeightCm, settings.lpi,
                        settings.flip ? 2 : 1);
    std::remove(path.c_str());
    return 0;
}
