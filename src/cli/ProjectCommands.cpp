// project, fit, source, display, prepare: the 2D project from the command line,
// run through the same load, replay and preparation code as the main window.
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "PrepareView.h"
#include "PrintProject.h"
#include "UserMessages.h"
#include "Workflow.h"

namespace pelorin::cli {

namespace {

// Filled in one go by LoadAndReplay and read whole by ProjectJson: the project and settings as
// loaded (and replayed), plus the result that says how far the file was read.
struct LoadedProject {
    PrintProject project;
    PrintSettings settings;
    ProjectReplayResult result;
};

// Reads the project as "Charger" does and, when asked and the file was read
// whole, replays its saved mode. False (with a message) when the file could
// not be read whole or the replay's computation failed.
bool LoadAndReplay(const std::string& path, bool replay, LoadedProject& out) {
    ProjectReplayOptions options;
    options.replay = replay;
    options.reportUnreadable = true;
    // The result is stored in out even when it reports failure, so RunProject can still print what
    // was read and choose its exit code from it.
    out.result = LoadAndReplayProject(out.project, out.settings, path, options);
    return out.result.Succeeded();
}

nlohmann::json ProjectJson(const LoadedProject& p) {
    nlohmann::json views = nlohmann::json::array();
    // Counts by viewCount rather than views.size(), so views must hold at least viewCount entries.
    for (int i = 0; i < p.project.viewCount; ++i) {
        const ViewEntry& v = p.project.views[static_cast<size_t>(i)];
        // The size the preview has or will have: reporting it decodes nothing.
        uint32_t sourceWidth = 0, sourceHeight = 0;
        p.project.SourceSizeOf(i, sourceWidth, sourceHeight);
        views.push_back({{"path", v.path},
                         {"shortName", v.shortName},
                         {"posx", v.posx},
                         {"posy", v.posy},
                         {"angle", v.angle},
                         {"zoom", v.zoom},
                         {"fixed_x", v.fixed_x},
                         {"fixed_y", v.fixed_y},
                         {"contrast", v.contrast},
                         {"brightness", v.brightness},
                         {"sourceImage", {{"width", sourceWidth}, {"height", sourceHeight}}}});
    }
    // flipIndex, headerRead, complete and savedMode come from the load part of the result, so the
    // JSON shows how far the file was read even when the replay failed.
    return {{"mode", p.project.mode},
            {"sub", p.project.sub},
            {"lpi", p.settings.lpi},
            {"printWidthCm", p.settings.printWidthCm},
            {"printHeightCm", p.settings.printHeightCm},
            {"marginMm", p.settings.marginMm},
            {"flip", p.settings.flip},
            {"flipIndex", p.result.load.flipIndex},
            {"headerRead", p.result.load.headerRead},
            {"complete", p.result.load.complete},
            {"savedMode", p.result.load.savedMode},
            {"views", views}};
}

// An empty picture is refused with its own message before Save is called; either failure makes the
// command exit 1.
bool SavePicture(const CStdImage& picture, const std::string& path) {
    if (picture.IsEmpty()) {
        ShowUserMessage("Nothing to save: the picture is empty");
        return false;
    }
    if (!picture.Save(path)) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    return true;
}

enum class ViewPicture { Source, Display, Prepared };

// The source, display and prepare commands share this path: parse the options, load with replay
// on, check the view index, then save the chosen picture.
int RunViewPicture(const std::vector<std::string>& argv, const char* name, ViewPicture which) {
    Args args(argv, {"-o", "--view"});
    const std::optional<int> index = args.Integer("--view");
    const std::optional<std::string> out = args.Value("-o");
    if (!args.Valid() || args.Positionals().size() != 1 || !index || !out) {
        std::fprintf(stderr, "usage: pelorin-cli %s PROJECT.pip --view I -o OUT.bmp\n", name);
        return 2;
    }
    LoadedProject p;
    // Replay is always on here, so each picture reflects the project's saved mode.
    if (!LoadAndReplay(args.Positionals()[0], true, p))
        return 1;
    ViewEntry* view = p.project.GetView(*index);
    // A null view is reported with the project's view count, e.g. "No view 5: the project has 3".
    if (!view) {
        ShowUserMessage("No view " + std::to_string(*index) + ": the project has " +
                        std::to_string(p.project.viewCount));
        return 1;
    }
    switch (which) {
        case ViewPicture::Source:
            // Dereferenced without a check; the index has already been accepted by GetView.
            return SavePicture(*p.project.SourceOf(*index), *out) ? 0 : 1;
        case ViewPicture::Display:
            return SavePicture(*p.project.DisplayOf(*index), *out) ? 0 : 1;
        case ViewPicture::Prepared:
            return SavePicture(PrepareView(p.project, *view), *out) ? 0 : 1;
    }
    // Reached only if which holds a value outside the enum's three cases.
    return 1;
}

}  // namespace

int RunProject(const std::vector<std::string>& argv) {
    Args args(argv, {}, {"--replay"});
    if (!args.Valid() || args.Positionals().size() != 1) {
        std::fprintf(stderr, "usage: pelorin-cli project PROJECT.pip [--replay]\n");
        return 2;
    }
    LoadedProject p;
    const bool ok = LoadAndReplay(args.Positionals()[0], args.Flag("--replay"), p);
    // An unreadable file prints nothing; any other failure still prints the JSON and then exits 1
    // through ok.
    if (p.result.Unreadable())
        return 1;
    std::printf("%s\n", ProjectJson(p).dump(2).c_str());
    return ok ? 0 : 1;
}

int RunFit(const std::vector<std::string>& argv) {
    Args args(argv, {"-o"});
    const std::optional<std::string> out = args.Value("-o");
    if (!args.Valid() || args.Positionals().size() != 1 || !out) {
        std::fprintf(stderr, "usage: pelorin-cli fit IMAGE -o OUT.bmp\n");
        return 2;
    }
    PrintProject project;
    const std::string& path = args.Positionals()[0];
    // A nonzero result from AddView stops fit. On success the image is view 0, whose source
    // picture is saved.
    if (project.AddView(path, ShortNameOf(path)) != 0)
        return 1;
    return SavePicture(*project.SourceOf(0), *out) ? 0 : 1;
}

int RunSource(const std::vector<std::string>& argv) {
    // The name given here appears in the usage line printed on bad options.
    return RunViewPicture(argv, "source", ViewPicture::Source);
}

int RunDisplay(const std::vector<std::string>& argv) {
    return RunViewPicture(argv, "display", ViewPicture::Display);
}

int RunPrepare(const std::vector<std::string>& argv) {
    return RunViewPicture(argv, "prepare", ViewPicture::Prepared);
}

}  // namespace pelorin::cli
