// lens-view: a project's print picture seen through the lens sheet, at one
// angle (PNG) or as a sweep across the viewing angle (animated GIF), with the
// sheet's true pitch.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "LensModel.h"
#include "LensSweep.h"
#include "LensView.h"
#include "PathNames.h"
#include "PictureRows.h"
#include "PrintFileWriter.h"
#include "ProjectPicture.h"
#include "RowBands.h"
#include "UserMessages.h"

namespace pelorin::cli {

namespace {

// Exactly one of --angle (a PNG) or --sweep (a GIF, or a WebM when video is available) must be
// given.
const char kUsage[] =
    "usage: pelorin-cli lens-view PROJECT.pip --angle DEG [--true-lpi L] [--view-angle V]\n"
    "       [--spread S] [--width PX] [--margin MM] [--dpi D] -o OUT.png\n"
    "       pelorin-cli lens-view PROJECT.pip --sweep N [...] -o OUT.gif|OUT.webm\n";

// The preview's size: the view fits it unless --width is given.
constexpr int kPreviewWidth = 470;
constexpr int kPreviewHeight = 380;

// The raw command values. lens gets its view angle and spread here, and its true lpi only once the
// print's own lpi is known.
struct LensOptions {
    std::string project, out;
    std::optional<double> angle, trueLpi, margin, dpi;
    std::optional<int> sweep, width;
    LensSettings lens;
};

// Lowercases only the text, so "OUT.PNG" matches ".png" and the tail must be given in lower case.
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t = tail;
    if (text.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

// The folder a new file at path goes into.
std::string FolderToWrite(const std::string& path) {
    // A path with no folder part goes to the root for "/x.png" and to the current directory for
    // "x.png".
    const std::string folder = FolderOf(path);
    if (!folder.empty())
        return folder;
    return !path.empty() && path[0] == '/' ? "/" : ".";
}

// Every value checked before anything is computed: 2 bad usage, 1 refused
// value (its message shown), 0 fine.
int ReadLensOptions(const std::vector<std::string>& argv, LensOptions& o) {
    Args args(argv, {"-o", "--angle", "--sweep", "--true-lpi", "--view-angle", "--spread",
                     "--width", "--margin", "--dpi"});
    o.angle = args.Number("--angle");
    o.sweep = args.Integer("--sweep");
    o.trueLpi = args.Number("--true-lpi");
    o.margin = args.Number("--margin");
    o.dpi = args.Number("--dpi");
    o.width = args.Integer("--width");
    const std::optional<double> view = args.Number("--view-angle");
    const std::optional<double> spread = args.Number("--spread");
    const std::optional<std::string> out = args.Value("-o");
    // Equal has_value results mean both or neither of --angle and --sweep were given, which is bad
    // usage.
    if (!args.Valid() || args.Positionals().size() != 1 || !out ||
        o.angle.has_value() == o.sweep.has_value()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    o.project = args.Positionals()[0];
    o.out = *out;
    o.lens.viewAngleDeg = view.value_or(kDefaultViewAngleDeg);
    o.lens.spread = spread.value_or(kDefaultSpread);
    // .webm is accepted only when SweepVideoAvailable says so, and the error text changes with it.
    const bool fits =
        o.sweep ? EndsWith(o.out, ".gif") || (SweepVideoAvailable() && EndsWith(o.out, ".webm"))
                : EndsWith(o.out, ".png");
    if (!fits) {
        std::fprintf(stderr, "lens-view writes %s, not %s\n",
                     o.sweep ? (SweepVideoAvailable() ? "a .gif or .webm file with --sweep"
                                                      : "a .gif file with --sweep")
                             : "a .png file with --angle",
                     o.out.c_str());
        return 2;
    }
    std::string refusal;
    // The first failing check wins. The negated comparisons, such as !(x > 0), also refuse NaN.
    // The angle is checked through CheckLensAngle, the sweep count by its 1 to 1000 range.
    if (o.trueLpi && !(*o.trueLpi > 0.0))
        refusal = kTruePitchMessage;
    else if (!(o.lens.viewAngleDeg > 0.0) || o.lens.viewAngleDeg > kMaxViewAngleDeg)
        refusal = kViewAngleMessage;
    else if (!(o.lens.spread >= 0.0 && o.lens.spread <= 1.0))
        refusal = kSpreadMessage;
    else if (o.angle)
        refusal = CheckLensAngle(o.lens, *o.angle);
    else if (*o.sweep < 1 || *o.sweep > 1000)
        refusal = "Le nombre d'images du balayage doit être compris entre 1 et 1000.";
    // Checked only if everything above passed, so one message is shown at most.
    if (refusal.empty() && o.width && (*o.width < 1 || *o.width > 65535))
        refusal = "La taille de la vue doit être comprise entre 1 et 65535 pixels.";
    // The writability test comes last, after every value is known to be acceptable.
    if (refusal.empty() && ::access(FolderToWrite(o.out).c_str(), W_OK) != 0)
        refusal = "Unable to create file";
    if (!refusal.empty()) {
        ShowUserMessage(refusal);
        return 1;
    }
    return 0;
}

// Rows of the picture computed at a device resolution, kept as a picture.
class PictureRowSink : public RowSink {
  public:
    explicit PictureRowSink(CImage& picture) : m_picture(picture) {}
    // Resets the row counter and allocates a 24-bit picture. It fails for a zero or negative size.
    bool Begin(int width, int height, double) override {
        m_row = 0;
        return width > 0 && height > 0 &&
               m_picture.AllocUninitialised(static_cast<uint32_t>(width),
                                            static_cast<uint32_t>(height), 24);
    }
    bool TakeRows(const RowSource& rows) override {
        const int width = static_cast<int>(m_picture.GetWidth());
        const int height = static_cast<int>(m_picture.GetHeight());
        // Rows arrive in bands. Each pixel's first and third bytes are swapped on the way in, and
        // rows past the picture's height are dropped.
        return TakeInBands(width, height, rows, [&](const uint8_t* rgb, int count) {
            for (int r = 0; r < count && m_row < m_picture.GetHeight(); ++r, ++m_row) {
                uint8_t* dst = m_picture.Row(m_row);
                const uint8_t* src = rgb + static_cast<size_t>(r) * width * 3;
                for (int x = 0; x < width; ++x) {
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                }
            }
            return true;
        });
    }
    // True only when every row of the picture was filled.
    bool Finish() override { return m_row == m_picture.GetHeight(); }

  private:
    CImage& m_picture;
    uint32_t m_row = 0;
};

// The print picture and how it lies under the lenses; the view each line
// shows in `views` (-1: margin or uncovered).
struct LookedAtPrint {
    CImage picture;
    LensPrint print;
    std::vector<int> views;
};

// 0 computed, else the exit status (the reason was shown).
int ComputePrint(const LensOptions& o, LookedAtPrint& out) {
    std::vector<std::string> forwarded = {o.project};
    if (o.margin)
        forwarded.insert(forwarded.end(), {"--margin", std::to_string(*o.margin)});
    Args args(forwarded, InterleaveValueOptions(), InterleaveFlags());
    PrintSettings settings;
    ProjectPictureLayout layout;
    out.print.picture = &out.picture;
    if (o.dpi) {
        PictureRowSink sink(out.picture);
        DeviceInterleaveOutcome outcome;
        const int status =
            ComputeProjectAtResolution(args, o.project, *o.dpi, sink, outcome, settings, &layout);
        if (status != 0)
            return status;
        const DevicePrintGeometry& g = outcome.geometry;
        out.print.pitchLines = g.pixelsPerLens;
        // Pixels over dpi give inches, times 2.54 gives cm: 2400 pixels at 300 dpi is 8 in, or
        // 20.32 cm.
        out.print.widthCm = g.width / g.dpi * 2.54;
        out.print.heightCm = g.height / g.dpi * 2.54;
        const DevicePrintRequest request{layout.viewCount,
                                         settings.printWidthCm,
                                         settings.printHeightCm,
                                         settings.lpi,
                                         settings.marginMm,
                                         settings.flip,
                                         g.dpi};
        for (const LensLine& line : DeviceLensLines(request, g))
            out.views.push_back(line.view >= 0 ? line.view : -1);
    } else {
        const int status = ComputeProjectPicture(args, o.project, out.picture, settings, &layout);
        if (status != 0)
            return status;
        const InterleaveOutcome& r = layout.interleave;
        // One lens spans viewCount views of r.n lines each.
        out.print.pitchLines = static_cast<double>(layout.viewCount) * r.n;
        // The margin in mm becomes cm and is added across the width, or across the height when
        // flipped.
        const double margin = settings.marginMm * 0.1;
        out.print.widthCm = settings.printWidthCm + (settings.flip ? 0.0 : margin);
        out.print.heightCm = settings.printHeightCm + (settings.flip ? margin : 0.0);
        out.print.flip = settings.flip;
        out.views = ColumnLayoutViews(out.print.Lines(), layout.viewCount, r.n, r.marginPx);
    }
    out.print.flip = settings.flip;
    out.print.lpi = settings.lpi;
    return 0;
}

// The view shown by the picture line the lens over `at` shows, or null.
nlohmann::json ViewSeen(const LookedAtPrint& p, const LensSettings& lens, double angle, double at) {
    // Null when the seen line falls outside the picture's lines or on a margin line.
    const int line = SeenLine(p.print, lens, angle, at);
    if (line < 0 || line >= static_cast<int>(p.views.size()) || p.views[line] < 0)
        return nullptr;
    return p.views[line];
}

nlohmann::json AngleJson(const LookedAtPrint& p, const LensSettings& lens, double angle) {
    // The ends of the views' part of the picture: the centres of the first and
    // the last lens of the sheet that lie wholly over it. A lens of a finer or
    // coarser sheet that hangs over the margin or past the picture's edge
    // shows the margin or nothing at some angles, not what the views' edge
    // looks like.
    int first = 0, last = static_cast<int>(p.views.size()) - 1;
    while (first < last && p.views[first] < 0)
        ++first;
    while (last > first && p.views[last] < 0)
        --last;
    const double pitch = TruePitchLines(p.print, lens);
    const double firstLens = std::ceil(first / pitch);
    const double lastLens = std::floor((last + 1.0) / pitch) - 1.0;
    double atStart = (firstLens + 0.5) * pitch, atEnd = (lastLens + 0.5) * pitch;
    if (lastLens < firstLens) {
        // The views' part is narrower than a lens: its middle.
        atStart = atEnd = (first + last + 1.0) / 2.0;
    }
    return {{"angle", angle},
            {"view", ViewSeen(p, lens, angle, p.print.Lines() / 2.0)},
            {"viewAtStart", ViewSeen(p, lens, angle, atStart)},
            {"viewAtEnd", ViewSeen(p, lens, angle, atEnd)}};
}

}  // namespace

// The order matters. Options are checked first, then the print is computed, the true lpi defaults
// to the print's lpi, the lens settings are checked against the print, the size is chosen, and the
// view or sweep is written.
int RunLensView(const std::vector<std::string>& argv) {
    LensOptions o;
    if (const int status = ReadLensOptions(argv, o); status != 0)
        return status;
    LookedAtPrint p;
    if (const int status = ComputePrint(o, p); status != 0)
        return status == 2 ? 2 : 1;
    o.lens.trueLpi = o.trueLpi.value_or(p.print.lpi);
    if (const std::string refusal = CheckLensSettings(p.print, o.lens); !refusal.empty()) {
        ShowUserMessage(refusal);
        return 1;
    }
    int width = 0, height = 0;
    // A given width sets the height from the print's proportions; otherwise the view fits the 470
    // x 380 preview box.
    if (o.width) {
        width = *o.width;
        height = ViewHeightForWidth(p.print, width);
    } else {
        FitViewSize(p.print, kPreviewWidth, kPreviewHeight, width, height);
    }
    LensViewer viewer(p.print);
    nlohmann::json angles = nlohmann::json::array();
    std::string error;
    if (o.sweep) {
        if (!WriteSweepFile(viewer, o.lens, *o.sweep, width, height, o.out, error)) {
            ShowUserMessage(error);
            return 1;
        }
        // One entry per sweep angle, computed from the same angles the sweep file was drawn with.
        for (double angle : SweepAngles(*o.sweep, o.lens.viewAngleDeg))
            angles.push_back(AngleJson(p, o.lens, angle));
    } else {
        CImage view;
        if (!viewer.Render(o.lens, *o.angle, width, height, view)) {
            ShowUserMessage(viewer.Error());
            return 1;
        }
        // The view carries its size on paper.
        const double dpi = width / (p.print.widthCm / 2.54);
        std::unique_ptr<RowSink> png = OpenPngWriter(o.out);
        if (!png || !WritePictureRows(view, dpi, *png)) {
            ShowUserMessage("Unable to create file");
            return 1;
        }
        angles.push_back(AngleJson(p, o.lens, *o.angle));
    }
    const nlohmann::json report = {{"file", o.out},
                                   {"width", width},
                                   {"height", height},
                                   {"flip", p.print.flip},
                                   {"lpi", p.print.lpi},
                                   {"trueLpi", o.lens.trueLpi},
                                   {"viewAngle", o.lens.viewAngleDeg},
                                   {"spread", o.lens.spread},
                                   {"pitchLines", p.print.pitchLines},
                                   {"truePitchLines", TruePitchLines(p.print, o.lens)},
                                   {"driftLenses", DriftLenses(p.print, o.lens)},
                                   {"angles", angles}};
    std::printf("%s\n", report.dump().c_str());
    return 0;
}

}  // namespace pelorin::cli
