// cameras and grab: the webcam from the command line.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Cameras.h"
#include "Commands.h"
#include "UserMessages.h"
#include "WebcamCapture.h"

namespace pelorin::cli {

int RunCameras(const std::vector<std::string>& argv) {
    // No option is declared, so any argument starting with '-' makes Valid fail.
    Args args(argv, {});
    if (!args.Valid() || !args.Positionals().empty()) {
        std::fprintf(stderr, "usage: pelorin-cli cameras\n");
        return 2;
    }
    // ordered_json keeps the keys in insertion order, so each camera prints as index, name,
    // device, modes.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const std::vector<Camera> cameras = ListCameras();
    // Index i is the position in ListCameras' order, the same list that grab's --camera indexes.
    for (size_t i = 0; i < cameras.size(); ++i) {
        nlohmann::ordered_json modes = nlohmann::ordered_json::array();
        for (const CameraMode& m : cameras[i].modes)
            modes.push_back(
                {{"width", m.width}, {"height", m.height}, {"format", m.format}, {"fps", m.Fps()}});
        list.push_back({{"index", i},
                        {"name", cameras[i].name},
                        {"device", cameras[i].device},
                        {"modes", modes}});
    }
    // dump() without an indent prints the whole list on one line.
    std::printf("%s\n", list.dump().c_str());
    return 0;
}

namespace {
// "1280x720" (or "1280X720") into its two numbers.
bool ParseSize(const std::string& text, int& width, int& height) {
    char x = 0, rest = 0;
    // Exactly three fields must be filled. "1280x720" gives 3, while "1280x720p" also fills rest
    // and gives 4, so it is refused, as are zero or negative sizes.
    return std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) == 3 &&
           (x == 'x' || x == 'X') && width > 0 && height > 0;
}

int Grab(const Camera& camera, const CameraMode& mode, const std::string& out) {
    // The capture lives only for this one grab and ends when Grab returns.
    WebcamCapture capture;
    if (!capture.Start(camera, mode)) {
        ShowUserMessage("No camera could be started: " + capture.Error());
        return 1;
    }
    if (!capture.SaveFrame(out)) {
        ShowUserMessage(capture.Error());
        return 1;
    }
    return 0;
}
}  // namespace

int RunGrab(const std::vector<std::string>& argv) {
    Args args(argv, {"-o", "--camera", "--size"});
    const std::optional<std::string> out = args.Value("-o");
    // An absent --camera means camera 0. A malformed one makes Integer set the error, which is why
    // it runs before Valid below.
    const std::optional<int> index =
        args.Value("--camera") ? args.Integer("--camera") : std::optional<int>(0);
    int width = 0, height = 0;
    const std::optional<std::string> size = args.Value("--size");
    if (!args.Valid() || !out || !index || !args.Positionals().empty() ||
        (size && !ParseSize(*size, width, height))) {
        std::fprintf(stderr,
                     "usage: pelorin-cli grab [--camera N] [--size WxH] -o OUT.bmp|OUT.avi\n");
        return 2;
    }
    const std::vector<Camera> cameras = ListCameras();
    // A negative index or one past the end is refused. With no camera at all, the message says so
    // instead of giving a count.
    if (*index < 0 || size_t(*index) >= cameras.size()) {
        ShowUserMessage(cameras.empty() ? "No camera found"
                                        : "No camera " + std::to_string(*index) + ": there are " +
                                              std::to_string(cameras.size()));
        return 1;
    }
    const Camera& camera = cameras[size_t(*index)];
    const std::optional<CameraMode> mode =
        size ? FindMode(camera, width, height) : std::optional<CameraMode>(camera.modes.front());
    if (!mode) {
        std::string offered;
        // The refusal lists every offered mode's Describe text, separated by ", ".
        for (const CameraMode& m : camera.modes)
            offered += (offered.empty() ? "" : ", ") + m.Describe();
        ShowUserMessage(camera.name + " offers no " + *size + " size; it offers " + offered);
        return 1;
    }
    return Grab(camera, *mode, *out);
}

}  // namespace pelorin::cli
