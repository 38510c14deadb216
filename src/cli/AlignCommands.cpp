// align: the automatic alignment of "Points fixes" from the command line.
#include <cmath>
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "AlignViews.h"
#include "Args.h"
#include "Commands.h"
#include "PrintProject.h"
#include "UserMessages.h"
#include "Workflow.h"

namespace pelorin::cli {

namespace {

constexpr const char* kUsage =
    "usage: pelorin-cli align PROJECT.pip -o ALIGNED.pip [--point X,Y] [--rotation] [--zoom]\n";

// "X,Y" in preview pixels.
std::optional<align::PointD> ParsePoint(const std::string& text) {
    // Only the first comma splits the text. In "1,2,3" the y text is "2,3", which stod stops
    // reading at the comma, so the check below refuses it.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    try {
        size_t used = 0;
        const std::string xs = text.substr(0, comma), ys = text.substr(comma + 1);
        // stod skips leading spaces and stops at the first character it cannot read, so "12abc"
        // leaves used at 2 and is refused.
        const double x = std::stod(xs, &used);
        if (used != xs.size())
            return std::nullopt;
        const double y = std::stod(ys, &used);
        // isfinite refuses "inf" and "nan", which stod reads whole.
        if (used != ys.size() || !std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        return align::PointD{x, y};
    } catch (...) {
        return std::nullopt;
    }
}

nlohmann::json ReportJson(const align::AlignReport& report) {
    nlohmann::json views = nlohmann::json::array();
    for (size_t i = 0; i < report.views.size(); ++i) {
        const align::ViewAlignment& v = report.views[i];
        // The angle is kept in radians and also given in degrees. The score is rounded to three
        // decimals, so 0.98765 prints as 0.988.
        nlohmann::json view = {{"view", i},
                               {"found", v.found},
                               {"fixed_x", v.fixed_x},
                               {"fixed_y", v.fixed_y},
                               {"angle", v.angle},
                               {"angleDegrees", v.angle * 180.0 / 3.14159265358979323846},
                               {"zoom", v.zoom},
                               {"score", std::round(v.score * 1000.0) / 1000.0}};
        // Only views that were not aligned carry a reason.
        if (!v.found)
            view["reason"] = v.reason;
        views.push_back(view);
    }
    // The reference point measured is reported as a two-number array next to the views.
    return {{"point", {report.reference.x, report.reference.y}},
            {"views", views},
            {"check", report.ViewsToCheck()}};
}

}  // namespace

int RunAlign(const std::vector<std::string>& argv) {
    Args args(argv, {"-o", "--point"}, {"--rotation", "--zoom"});
    const std::optional<std::string> out = args.Value("-o");
    const std::optional<std::string> pointText = args.Value("--point");
    // Usage errors exit with 2 and failures below with 1. Valid has already printed a parse error,
    // once, before the usage line.
    if (!args.Valid() || args.Positionals().size() != 1 || !out) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    align::AlignOptions options;
    options.rotation = args.Flag("--rotation");
    options.zoom = args.Flag("--zoom");
    if (pointText) {
        // A --point that is given but malformed stops here with 2, rather than running without a
        // point.
        options.point = ParsePoint(*pointText);
        if (!options.point) {
            std::fprintf(stderr, "--point takes X,Y in preview pixels, not \"%s\"\n",
                         pointText->c_str());
            return 2;
        }
    }
    // The project as saved, not replayed: its fixed points and slots are
    // what "Points fixes" shows and what the answer is written into.
    PrintProject project;
    PrintSettings settings;
    ProjectReplayOptions load;
    load.replay = false;
    // The load is asked to report a file it cannot read, so this command only returns 1 when
    // loading fails.
    load.reportUnreadable = true;
    const ProjectReplayResult loaded =
        LoadAndReplayProject(project, settings, args.Positionals()[0], load);
    if (!loaded.Succeeded())
        return 1;
    // Measuring writes nothing. Only ApplyAlignment, given the same options, changes the project,
    // and only when the measure is ok.
    const align::AlignReport report = align::MeasureAlignment(project, options);
    if (!report.ok) {
        ShowUserMessage(report.message);
        return 1;
    }
    align::ApplyAlignment(project, report, options);
    // Saved in the mode it was saved in, so "Charger" goes on from there.
    project.mode = loaded.load.savedMode;
    // The print settings read with the project are written back unchanged; a flip setting is
    // stored as 2, otherwise 1.
    if (!project.SaveProject(*out, settings.printWidthCm, settings.printHeightCm, settings.lpi,
                             settings.flip ? 2 : 1))
        return 1;
    // The JSON report reaches stdout only after the save succeeds, indented by two spaces.
    std::printf("%s\n", ReportJson(report).dump(2).c_str());
    return 0;
}

}  // namespace pelorin::cli
