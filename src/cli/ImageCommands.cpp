// convert and info: the image layer from the command line.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "ImageFile.h"
#include "UserMessages.h"

namespace pelorin::cli {

// Exit 2 on wrong arguments, 1 after the load or save message, 0 once the image is saved under the
// second name.
int RunConvert(const std::vector<std::string>& argv) {
    Args args(argv, {});
    if (!args.Valid() || args.Positionals().size() != 2) {
        std::fprintf(stderr, "usage: pelorin-cli convert IN OUT.bmp\n");
        return 2;
    }
    CImage image;
    if (!LoadImageFile(args.Positionals()[0], image)) {
        ShowUserMessage("Loading failed");
        return 1;
    }
    if (!image.Save(args.Positionals()[1])) {
        ShowUserMessage("Unable to create file");
        return 1;
    }
    return 0;
}

int RunInfo(const std::vector<std::string>& argv) {
    Args args(argv, {});
    if (!args.Valid() || args.Positionals().size() != 1) {
        std::fprintf(stderr, "usage: pelorin-cli info IMAGE\n");
        return 2;
    }
    CImage image;
    if (!LoadImageFile(args.Positionals()[0], image)) {
        ShowUserMessage("Loading failed");
        return 1;
    }
    // The fields are read straight from the loaded image, and the palette is reported as its
    // number of entries.
    nlohmann::json j = {{"width", image.GetWidth()},
                        {"height", image.GetHeight()},
                        {"bits", image.GetBits()},
                        {"palette", image.GetPalette().size()}};
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

}  // namespace pelorin::cli
