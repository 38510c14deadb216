// interleave, export-views, anaglyph, repeat-scroll, repeat-mosaic: the print
// picture and its side roads from the command line, through the same load,
// replay, workflow steps and computation as the main window.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "DeviceInterleave.h"
#include "ImageFile.h"
#include "Interleave.h"
#include "PreparedViewExport.h"
#include "PrintFileWriter.h"
#include "PrintProject.h"
#include "ProjectPicture.h"
#include "Repetition.h"
#include "UserMessages.h"
#include "Workflow.h"

namespace pelorin::cli {

namespace {

// "view i of N: step s/5" on one line of stderr, rewritten in place; only when
// stderr is a terminal, so logs and pipes stay clean.
class TerminalProgress : public ComputeProgress {
  public:
    // Decided once, at construction: progress is drawn only when stderr is a terminal.
    TerminalProgress() : m_enabled(::isatty(STDERR_FILENO) == 1) {}
    // Ends the rewritten line with a newline only if a step was drawn, so later output starts on a
    // fresh line.
    ~TerminalProgress() override {
        if (m_shown)
            std::fputc('\n', stderr);
    }
    // Only records the view and count that the following Step lines show; it prints nothing
    // itself.
    void Caption(const std::string&, int view, int count) override {
        m_view = view;
        m_count = count;
    }
    void Step(int step, int total) override {
        if (!m_enabled)
            return;
        // The carriage return moves back to the start of the line, so each step overwrites the one
        // before. The flush makes it appear at once.
        std::fprintf(stderr, "\rview %d of %d: step %d/%d ", m_view, m_count, step, total);
        std::fflush(stderr);
        m_shown = true;
    }

  private:
    bool m_enabled;
    bool m_shown = false;
    int m_view = 0;
    int m_count = 0;
};

// Options shared by the commands that compute from a project.
const std::vector<std::string> kPrintOptions = {"-o",       "--lpi",    "--width",
                                                "--height", "--margin", "--zone"};
// These lists are also returned by InterleaveValueOptions and InterleaveFlags, so commands that
// forward options into the same computation accept the same set.
const std::vector<std::string> kPrintFlags = {"--3d", "--flip"};

// Each optional stays empty when its option is absent, which keeps the project's saved value. The
// two flags only ever force flip one way.
struct PrintOverrides {
    std::optional<double> lpi, width, height, margin;
    std::optional<std::array<int32_t, 4>> zone;
    bool threeD = false, flip = false;
};

// Needs exactly four comma-separated integers. The trailing %c catches extra text: "1,2,3,4x"
// scans 5 items and "1,2,3" scans 3, and both are refused. The values are copied in the given
// order without checking that X0 < X1.
bool ParseZone(const std::string& text, std::array<int32_t, 4>& zone) {
    int values[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &values[0], &values[1], &values[2], &values[3],
                    &tail) != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        zone[i] = values[i];
    return true;
}

// Reads the overrides; false with the reason on stderr.
bool ReadOverrides(Args& args, PrintOverrides& o) {
    o.lpi = args.Number("--lpi");
    o.width = args.Number("--width");
    o.height = args.Number("--height");
    o.margin = args.Number("--margin");
    o.threeD = args.Flag("--3d");
    o.flip = args.Flag("--flip");
    if (const auto z = args.Value("--zone")) {
        std::array<int32_t, 4> zone{};
        if (!ParseZone(*z, zone)) {
            std::fprintf(stderr, "--zone: expected X0,Y0,X1,Y1, got %s\n", z->c_str());
            return false;
        }
        o.zone = zone;
    }
    if (!args.Valid())
        return false;
    // --3d forces flip off and --flip forces it on, so giving both would contradict itself.
    if (o.threeD && o.flip) {
        std::fprintf(stderr, "--3d and --flip exclude each other\n");
        return false;
    }
    return true;
}

// Everything one project computation needs. The progress object lives here so the pointer handed
// to the replay and the steps stays valid for the whole job.
struct Job {
    PrintProject project;
    PrintSettings settings;
    TerminalProgress progress;
    // Default-constructed, with computed false, until a replay or step actually runs the
    // computation.
    InterleaveOutcome lastOutcome;  // of the computation the steps ran, if any
};

// The command's values, put into the fields right after reading: a project
// without a zone gets the whole preview.
void ApplyOverrides(const PrintOverrides& o, Job& job) {
    // Called from the afterLoad hook, so the values are in place before the saved steps are
    // replayed and the computation uses them.
    if (o.lpi)
        job.settings.lpi = static_cast<float>(*o.lpi);
    if (o.width)
        job.settings.printWidthCm = static_cast<float>(*o.width);
    if (o.height)
        job.settings.printHeightCm = static_cast<float>(*o.height);
    if (o.margin)
        job.settings.marginMm = static_cast<float>(*o.margin);
    if (o.threeD)
        job.settings.flip = false;
    if (o.flip)
        job.settings.flip = true;
    // An explicit --zone wins. Otherwise a saved zone whose third or fourth value is 0 is replaced
    // by the full preview rectangle.
    if (o.zone)
        job.project.sub = *o.zone;
    else if (job.project.sub[2] == 0 || job.project.sub[3] == 0)
        job.project.sub = {0, 0, kPreviewWidth, kPreviewHeight};
}

// Reads the project as "Charger" does, puts the overrides into the fields
// right after reading (a project without a zone gets the whole preview), then
// replays the saved mode and steps forward until the project is in
// targetMode. False when the file cannot be read whole, a computation stops,
// or the mode cannot be reached; the reason has been shown.
bool LoadToMode(const std::string& path, const PrintOverrides& o, int targetMode, Job& job) {
    ProjectReplayOptions options;
    options.reportUnreadable = true;
    // maxMode keeps the replay from going past the mode the command needs; the loop below covers
    // what replay leaves short.
    options.maxMode = targetMode;
    options.progress = &job.progress;
    options.afterLoad = [&](const ProjectLoadResult&) { ApplyOverrides(o, job); };
    const ProjectReplayResult loaded =
        LoadAndReplayProject(job.project, job.settings, path, options);
    if (!loaded.load.complete)
        return false;  // unreadable, or a view failed to load: the message was shown
    // The outcome is kept even when the replay then fails, so the caller still sees what the
    // computation reported.
    if (loaded.replay.interleaveRan)
        job.lastOutcome = loaded.replay.interleave;
    if (!loaded.Succeeded())
        return false;
    // Each StepForward advances one mode. A computation that ran but did not compute stops the
    // job. A step that changes no mode also stops it, otherwise the loop would never end.
    while (job.project.mode < targetMode) {
        const StepOutcome step = StepForward(job.project, job.settings, &job.progress);
        if (step.interleaveRan)
            job.lastOutcome = step.interleave;
        if (step.interleaveRan && !step.interleave.computed)
            return false;
        if (!step.modeChanged) {
            ShowUserMessage(job.project.viewCount == 0
                                ? "The project has no views"
                                : "The project cannot reach the computation");
            return false;
        }
    }
    // The commands report and print the margin the picture was made with.
    if (job.lastOutcome.computed)
        job.settings.marginMm = job.settings.printedMarginMm;
    return true;
}

int Usage(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

// export-views and anaglyph: the "Exporter" branch of mode 3.
int RunExport(const std::vector<std::string>& argv, bool anaglyph, const char* usage) {
    Args args(argv, kPrintOptions, kPrintFlags);
    PrintOverrides o;
    const std::optional<std::string> out = args.Value("-o");
    if (!ReadOverrides(args, o) || args.Positionals().size() != 1 || !out)
        return Usage(usage);
    Job job;
    if (!LoadToMode(args.Positionals()[0], o, kModeCompute, job))
        return 1;
    job.project.anaglyphPreview = anaglyph ? 1 : 0;
    const InterleaveJob request{job.settings.printWidthCm,
                                job.settings.printHeightCm,
                                job.settings.lpi,
                                0.0f,
                                false,
                                &job.progress};
    const InterleaveOutcome r = anaglyph ? ExportAnaglyph(job.project, request, *out)
                                         : ExportViews(job.project, request, *out);
    const size_t expected = anaglyph ? 1 : static_cast<size_t>(job.project.viewCount);
    std::printf("%s\n", nlohmann::json{{"files", r.files}}.dump().c_str());
    return r.computed && r.files.size() == expected ? 0 : 1;
}

// An absent option returns false silently, leaving the caller to print usage; a value below 1 is
// named on stderr.
bool ReadCount(Args& args, const char* name, int& value) {
    const std::optional<int> v = args.Integer(name);
    if (!v)
        return false;
    if (*v < 1) {
        std::fprintf(stderr, "%s must be at least 1\n", name);
        return false;
    }
    value = *v;
    return true;
}

// interleave --dpi: the picture at a device resolution, streamed into a TIFF
// or PNG that carries that resolution.
int RunInterleaveAtResolution(Args& args, const char* usage) {
    const std::optional<double> dpi = args.Number("--dpi");
    const std::optional<std::string> out = args.Value("-o");
    if (!args.Valid() || !dpi || !out || args.Positionals().size() != 1)
        return Usage(usage);
    std::unique_ptr<RowSink> writer = OpenPrintFileWriter(*out);
    if (!writer) {
        std::fprintf(stderr, "--dpi writes a .tif, .tiff or .png file, not %s\n", out->c_str());
        return 2;
    }
    DeviceInterleaveOutcome outcome;
    PrintSettings settings;
    const int computed =
        ComputeProjectAtResolution(args, args.Positionals()[0], *dpi, *writer, outcome, settings);
    // ComputeProjectAtResolution returns 2 when the overrides were refused, and that becomes the
    // usage text.
    if (computed == 2)
        return Usage(usage);
    if (computed != 0)
        return 1;
    nlohmann::json j = DevicePrintJson(outcome, settings);
    j["file"] = *out;
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

}  // namespace

// Both forms parse through one Args that also accepts --dpi. Its presence alone sends the run to
// the device-resolution path, which reads the remaining options itself.
int RunInterleave(const std::vector<std::string>& argv) {
    static const char* usage =
        "usage: pelorin-cli interleave PROJECT.pip -o OUT.bmp [--lpi L] [--width CM]\n"
        "       [--height CM] [--margin MM] [--3d | --flip] [--zone X0,Y0,X1,Y1]\n"
        "       pelorin-cli interleave PROJECT.pip --dpi D -o OUT.tif|OUT.png [...]\n";
    std::vector<std::string> options = kPrintOptions;
    options.push_back("--dpi");
    Args args(argv, options, kPrintFlags);
    if (args.Value("--dpi"))
        return RunInterleaveAtResolution(args, usage);
    PrintOverrides o;
    const std::optional<std::string> out = args.Value("-o");
    if (!ReadOverrides(args, o) || args.Positionals().size() != 1 || !out)
        return Usage(usage);
    Job job;
    // kModePrint means the whole computation runs, so resultImage holds the print picture when
    // this succeeds.
    if (!LoadToMode(args.Positionals()[0], o, kModePrint, job))
        return 1;
    if (job.project.resultImage.IsEmpty()) {
        ShowUserMessage("The computation gave an empty picture");
        return 1;
    }
    if (!SaveResult(job.project, *out))
        return 1;
    // The values written back by the computation, and its geometry.
    nlohmann::json j = {{"printWidthCm", job.settings.printWidthCm},
                        {"printHeightCm", job.settings.printHeightCm},
                        {"marginMm", job.settings.marginMm},
                        {"n", job.lastOutcome.n},
                        {"nL", job.lastOutcome.nL},
                        {"marginPx", job.lastOutcome.marginPx},
                        {"width", job.project.resultImage.GetWidth()},
                        {"height", job.project.resultImage.GetHeight()}};
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

int RunExportViews(const std::vector<std::string>& argv) {
    return RunExport(argv, false, "usage: pelorin-cli export-views PROJECT.pip -o BASE.bmp\n");
}

int RunAnaglyph(const std::vector<std::string>& argv) {
    return RunExport(argv, true, "usage: pelorin-cli anaglyph PROJECT.pip -o BASE.bmp\n");
}

int RunRepeatScroll(const std::vector<std::string>& argv) {
    // Writes the frames one by one at the paths ScrollFramePath gives. It stops at the first one
    // that cannot be made, and prints the frame list only when all count frames exist.
    Args args(argv, {"--count"});
    int count = 0;
    if (!ReadCount(args, "--count", count) || !args.Valid() || args.Positionals().size() != 1)
        return Usage("usage: pelorin-cli repeat-scroll IMAGE --count N\n");
    CImage source;
    if (!LoadImageFile(args.Positionals()[0], source)) {
        ShowUserMessage("Loading failed");
        return 1;
    }
    nlohmann::json frames = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string target = ScrollFramePath(i);
        if (!MakeScrollFrame(source, count, target, i)) {
            ShowUserMessage("Unable to create file");
            return 1;
        }
        frames.push_back(target);
    }
    std::printf("%s\n", frames.dump().c_str());
    return 0;
}

int RunRepeatMosaic(const std::vector<std::string>& argv) {
    Args args(argv, {"--across", "--down", "--count"});
    int across = 0, down = 0, count = 0;
    if (!ReadCount(args, "--across", across) || !ReadCount(args, "--down", down) ||
        !ReadCount(args, "--count", count) || !args.Valid() || args.Positionals().size() != 1)
        return Usage(
            "usage: pelorin-cli repeat-mosaic PROJECT.pip --across A --down D --count N\n");
    PrintProject project;
    PrintSettings settings;
    // The project is only read, never replayed, so no computation runs before ApplyRepetition.
    ProjectReplayOptions readOnly;
    readOnly.replay = false;
    readOnly.reportUnreadable = true;
    if (!LoadAndReplayProject(project, settings, args.Positionals()[0], readOnly).load.complete)
        return 1;
    const std::vector<std::string> frames = ApplyRepetition(project, across, down, count);
    std::printf("%s\n", nlohmann::json(frames).dump().c_str());
    // Exit 0 only when ApplyRepetition returned as many frames as --count asked for.
    return static_cast<int>(frames.size()) == count ? 0 : 1;
}

const std::vector<std::string>& InterleaveValueOptions() {
    return kPrintOptions;
}

const std::vector<std::string>& InterleaveFlags() {
    return kPrintFlags;
}

// Returns 2 for refused overrides, 1 after a shown failure and 0 on success. It stops at the
// computation mode because the device-resolution picture replaces the print step. On success the
// output settings take the width, height and margin from the geometry actually produced.
int ComputeProjectAtResolution(Args& args, const std::string& path, double dpi, RowSink& sink,
                               DeviceInterleaveOutcome& outcome, PrintSettings& settings,
                               ProjectPictureLayout* layout) {
    PrintOverrides o;
    if (!ReadOverrides(args, o))
        return 2;
    Job job;
    // Up to "Calcul" only: the picture of the printer's resolution replaces
    // the computation of "Impression".
    if (!LoadToMode(path, o, kModeCompute, job))
        return 1;
    const PrintSettings& s = job.settings;
    const DevicePrintRequest request{
        job.project.viewCount, s.printWidthCm, s.printHeightCm, s.lpi, s.marginMm, s.flip, dpi};
    outcome = InterleaveAtResolution(job.project, request, sink, &job.progress);
    // reported means the reason was already shown; any other failure gets the generic file
    // message.
    if (!outcome.computed && outcome.reported)
        return 1;  // the reason was shown
    if (!outcome.computed) {
        ShowUserMessage("Unable to create file");
        return 1;
    }
    // Only the view count is filled here; layout->interleave is left as the caller had it.
    if (layout)
        layout->viewCount = job.project.viewCount;
    settings = job.settings;
    settings.printWidthCm = outcome.geometry.widthCm;
    settings.printHeightCm = outcome.geometry.heightCm;
    settings.marginMm = outcome.geometry.marginMm;
    return 0;
}

// Pairs the settings the print was made with with its device geometry, under the keys the
// interleave --dpi report prints.
nlohmann::json DevicePrintJson(const DeviceInterleaveOutcome& outcome,
                               const PrintSettings& settings) {
    const DevicePrintGeometry& g = outcome.geometry;
    return {{"printWidthCm", settings.printWidthCm},
            {"printHeightCm", settings.printHeightCm},
            {"marginMm", settings.marginMm},
            {"flip", settings.flip},
            {"dpi", g.dpi},
            {"pixelsPerLens", g.pixelsPerLens},
            {"nL", g.nL},
            {"marginLenses", g.marginLenses},
            {"width", g.width},
            {"height", g.height}};
}

// Same return codes as ComputeProjectAtResolution, but runs through the print mode. The picture is
// moved out, leaving the job's copy behind.
int ComputeProjectPicture(Args& args, const std::string& path, CStdImage& picture,
                          PrintSettings& settings, ProjectPictureLayout* layout) {
    PrintOverrides o;
    if (!ReadOverrides(args, o))
        return 2;
    Job job;
    if (!LoadToMode(path, o, kModePrint, job))
        return 1;
    if (job.project.resultImage.IsEmpty()) {
        ShowUserMessage("The computation gave an empty picture");
        return 1;
    }
    picture = std::move(job.project.resultImage);
    settings = job.settings;
    if (layout) {
        layout->viewCount = job.project.viewCount;
        layout->interleave = job.lastOutcome;
    }
    return 0;
}

}  // namespace pelorin::cli
