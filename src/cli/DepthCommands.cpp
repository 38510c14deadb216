// depth-views: the views of a 3D print made from one photograph and its depth
// map, written as BASE0.bmp ... and the project BASE.pip that names them.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "DepthViews.h"
#include "PathNames.h"
#include "UserMessages.h"

namespace pelorin::cli {

namespace {

// Prints the synopsis to stderr and returns 2, the bad-usage status the callers return as-is.
int Usage() {
    std::fprintf(stderr,
                 "usage: pelorin-cli depth-views PHOTO DEPTH -o BASE [--views N] [--parallax P]\n"
                 "       [--key K] [--invert] [--smooth R] [--lpi L] [--width CM]\n");
    return 2;
}

// An absent option passes. A given one must be finite and inside the closed range, so a NaN or
// infinite number is refused, and --lpi 0.5 fails the 1 to 200 check.
bool InRange(const std::optional<double>& value, double low, double high) {
    return !value || (std::isfinite(*value) && *value >= low && *value <= high);
}

// The folder the files go to exists and takes new files.
bool CanWriteBeside(const std::string& base) {
    // A base with no folder part, such as "out", is checked against the current directory.
    // Creating an entry needs both write and search permission on the folder.
    const std::string folder = FolderOf(base);
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// Runs depth-views in a fixed order. Bad usage or an out-of-range value returns 2 before any file
// is touched. An unwritable folder, a failed load or a failed write returns 1 after its message.
// Success prints one JSON line on stdout.
int RunDepthViews(const std::vector<std::string>& argv) {
    Args args(argv, {"-o", "--views", "--parallax", "--key", "--smooth", "--lpi", "--width"},
              {"--invert"});
    const std::optional<std::string> base = args.Value("-o");
    const std::optional<int> views = args.Integer("--views");
    const std::optional<int> smooth = args.Integer("--smooth");
    const std::optional<double> parallax = args.Number("--parallax");
    const std::optional<double> key = args.Number("--key");
    const std::optional<double> lpi = args.Number("--lpi");
    const std::optional<double> width = args.Number("--width");
    // The two positionals are the photograph and then the depth map, and an empty -o counts as bad
    // usage.
    if (!args.Valid() || args.Positionals().size() != 2 || !base || base->empty())
        return Usage();
    if ((views && (*views < depth::kMinViews || *views > depth::kMaxViews)) ||
        (smooth && (*smooth < 0 || *smooth > depth::kMaxSmoothRadius)) ||
        !InRange(parallax, 0.0, 100000.0) || !InRange(key, 0.0, 255.0) ||
        !InRange(lpi, 1.0, 200.0) || !InRange(width, 0.1, 1000.0)) {
        std::fprintf(stderr,
                     "pelorin-cli depth-views: --views 2 to 99, --parallax 0 or more, --key 0 to "
                     "255, --smooth 0 to 50, --lpi 1 to 200, --width 0.1 to 1000\n");
        return 2;
    }
    // Checked before the photograph and depth map are read, so a run that could not save fails
    // before loading them.
    if (!CanWriteBeside(*base)) {
        ShowUserMessage("Unable to create file");
        return 1;
    }
    depth::DepthScene scene;
    std::string error;
    if (!depth::LoadDepthScene(args.Positionals()[0], args.Positionals()[1], args.Flag("--invert"),
                               smooth.value_or(0), scene, error)) {
        ShowUserMessage(error);
        return 1;
    }
    depth::DepthViewRequest request;
    request.views = views.value_or(depth::kDefaultViews);
    // Parallax and key stay optional, so when they are absent the plan picks them; the JSON
    // reports the plan's values, not the request's.
    request.parallax = parallax;
    request.key = key;
    // The lpi and width only replace the request's own defaults when given, and the project
    // records whichever values the request ends with.
    if (lpi)
        request.lpi = static_cast<float>(*lpi);
    if (width)
        request.printWidthCm = static_cast<float>(*width);
    const depth::DepthViewPlan plan = depth::PlanDepthViews(scene, request);

    // The project describes the print the defaults were made for, the
    // photograph's proportions kept.
    depth::ProjectPrint print;
    print.lpi = request.lpi;
    print.widthCm = request.printWidthCm;
    // The height keeps the photograph's proportions: a 10 cm width over a 3000 x 2000 photograph
    // gives 6.667 cm. The product is taken in double before dividing.
    print.heightCm = static_cast<float>(request.printWidthCm * scene.photo.GetHeight() /
                                        static_cast<double>(scene.photo.GetWidth()));
    depth::DepthViewsWritten written;
    if (!depth::WriteDepthViews(scene, plan, *base, print, written, error)) {
        ShowUserMessage(error);
        return 1;
    }
    const nlohmann::json out = {{"views", plan.views},
                                {"parallax", plan.parallax},
                                {"key", plan.key},
                                {"holes", written.holeShare},
                                {"width", scene.photo.GetWidth()},
                                {"height", scene.photo.GetHeight()},
                                {"depthWidth", scene.depthWidth},
                                {"depthHeight", scene.depthHeight},
                                {"depthBits", scene.depthBits},
                                {"files", written.files},
                                {"project", written.project}};
    // Indent -1 keeps the report on one line, and the replace handler substitutes invalid UTF-8 in
    // file names instead of throwing.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}

}  // namespace pelorin::cli
