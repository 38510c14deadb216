// cameras and grab: the webcam from the command line.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "DriverTable.h"
#include "UserMessages.h"
#include "WebcamPanel.h"

namespace pelorin::cli {

int RunCameras(const std::vector<std::string>& argv) {
    Args args(argv, {});
    if (!args.Valid() || !args.Positionals().empty()) {
        std::fprintf(stderr, "usage: pelorin-cli cameras\n");
        return 2;
    }
    {
        // The first start lists the drivers that can be opened.
        WebcamCapture capture;
        capture.Start(0);
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const std::vector<CaptureDriver> drivers = driver_table::Entries();
    for (size_t i = 0; i < drivers.size(); ++i)
        list.push_back(
            {{"index", i}, {"name", drivers[i].source.name}, {"device", drivers[i].source.device}});
    std::printf("%s\n", list.dump().c_str());
    return 0;
}

int RunGrab(const std::vector<std::string>& argv) {
    Args args(argv, {"-o", "--driver"});
    const std::optional<std::string> out = args.Value("-o");
    const std::optional<int> driver =
        args.Value("--driver") ? args.Integer("--driver") : std::optional<int>(0);
    if (!args.Valid() || !out || !driver || !args.Positionals().empty()) {
        std::fprintf(stderr, "usage: pelorin-cli grab [--driver N] -o OUT.bmp|OUT.avi\n");
        return 2;
    }
    WebcamPanel panel(nullptr);
    panel.Start(*driver);
    if (!panel.Started()) {
        ShowUserMessage("No camera could be started");
        return 1;
    }
    if (!panel.SaveFrame(*out)) {
        ShowUserMessage("Unable to create file");
        return 1;
    }
    return 0;
}

}  // namespace pelorin::cli
