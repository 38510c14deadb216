// print and testpage: the two printed outputs written as PDF. The test page
// goes through the same page drawing as the printer dialog's choice; the
// picture is written as the PDF's one image directly (Qt's PDF writer would
// recompress it with zlib on one core, which took longer than the whole
// computation), at the place and size the printed page gives it.
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "GuiStart.h"
#include "LensPattern.h"
#include "LensTestPage.h"
#include "PageMarks.h"
#include "PictureRows.h"
#include "PrintFileWriter.h"
#include "PrintResult.h"
#include "PrintTarget.h"
#include "ProjectPicture.h"
#include "Units.h"
#include "UserMessages.h"

namespace pelorin::cli {

namespace {

// The test page's document name, as the page drawing names it.
const char* const kDocName = "CDC::StartDoc() Code Fragment";

// "A4", "A3", "Letter" (any letter case) or "WxHmm" such as "100x150mm".
std::optional<QPageSize> ParsePaper(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("A4", Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    if (t.compare("A3", Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A3);
    if (t.compare("Letter", Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    if (!t.endsWith("mm", Qt::CaseInsensitive))
        return std::nullopt;
    const QStringList parts =
        t.chopped(2).split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return std::nullopt;
    bool okW = false, okH = false;
    const double w = parts[0].toDouble(&okW), h = parts[1].toDouble(&okH);
    if (!okW || !okH || !(w >= 10 && w <= 5000) || !(h >= 10 && h <= 5000))
        return std::nullopt;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// A PDF file written to a temporary file beside the target, so a failed
// print never destroys an existing file. Commit() renames it into place.
class PdfTarget {
  public:
    PdfTarget(const std::string& path, const QPageSize& paper)
        : m_path(QString::fromStdString(path)), m_temp(m_path + ".part"), m_target(m_temp) {
        m_target.Writer().setPageSize(paper);
    }
    ~PdfTarget() {
        if (!m_committed)
            QFile::remove(m_temp);
    }
    PrintTarget& Target() { return m_target; }
    QPdfWriter& Writer() { return m_target.Writer(); }
    bool Commit() {
        QFile::remove(m_path);
        m_committed = QFile::rename(m_temp, m_path);
        if (!m_committed)
            ShowUserMessage("Unable to create file");
        return m_committed;
    }
    // Where a picture of the size of rectCm starts on the paper, in mm: the
    // printable area's corner unless options centre or mark it.
    // (Computed in the points the page is written in.)
    QPointF PictureCornerMm(const QRectF& rectCm, const PageOptions& options) const {
        const double pointsPerCm = kPointsPerInch / kCmPerInch;
        const PdfPlacement p =
            Placement(rectCm.width() * pointsPerCm, rectCm.height() * pointsPerCm, options);
        const double left = p.left + PictureOffset(p.centre, p.cropMarks, p.width, p.printableWidth,
                                                   kPointsPerInch);
        const double top = p.top + PictureOffset(p.centre, p.cropMarks, p.height, p.printableHeight,
                                                 kPointsPerInch);
        return QPointF(left, top) * (10.0 / pointsPerCm);
    }
    // A picture of width x height points (0: its pixels at its resolution)
    // on the page Qt's writer would make: from the printable area's corner,
    // or placed in that area and marked as options ask.
    PdfPlacement Placement(double width, double height, const PageOptions& options) const {
        const QPageLayout layout = m_target.Writer().pageLayout();
        const QRect page = layout.fullRectPoints();
        const QRectF printable = layout.paintRect(QPageLayout::Point);
        PdfPlacement p{double(page.width()),
                       double(page.height()),
                       printable.left(),
                       printable.top(),
                       width,
                       height};
        p.printableWidth = printable.width();
        p.printableHeight = printable.height();
        p.centre = options.centre;
        p.cropMarks = options.cropMarks;
        return p;
    }
    // The picture written straight to the file (no temporary of Qt's).
    bool WritePicture(const CStdImage& picture, double dpi, const PdfPlacement& placement,
                      const std::string& title) {
        const auto writer = OpenPdfPictureWriter(m_path.toStdString(), placement, title);
        if (WritePictureRows(picture, dpi, *writer))
            return true;
        ShowUserMessage("Unable to create file");
        return false;
    }

  private:
    QString m_path, m_temp;
    PdfFileTarget m_target;
    bool m_committed = false;
};

int Usage(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

const char* const kPrintUsage =
    "usage: pelorin-cli print PROJECT.pip --pdf OUT.pdf [--lpi L] [--width CM] [--height CM]\n"
    "       [--margin MM] [--3d | --flip] [--zone X0,Y0,X1,Y1] [--paper A4|A3|Letter|WxHmm]\n"
    "       [--dpi D] [--centre] [--crop-marks]\n"
    "  --centre       centre the picture on the page (default: at the printable area's corner)\n"
    "  --crop-marks   crop marks outside the picture's corners\n";

const char* const kTestPageUsage =
    "usage: pelorin-cli testpage --pdf OUT.pdf [--lpi L] [--lines N] [--delta D] [--images K]\n"
    "       [--line-width CM] [--flip] [--paper A4|A3|Letter|WxHmm]\n";

// Reads an option into value when given, refusing values outside [min, max].
template <class T>
bool ReadRanged(Args& args, const char* name, T& value, double min, double max) {
    std::optional<double> v;
    if constexpr (std::is_same_v<T, int>) {
        if (auto i = args.Integer(name))
            v = *i;
    } else {
        v = args.Number(name);
    }
    if (!args.Valid())
        return false;
    if (!v)
        return true;
    const T t = static_cast<T>(*v);
    if (static_cast<double>(t) < min || static_cast<double>(t) > max) {
        std::fprintf(stderr, "%s must lie between %g and %g\n", name, min, max);
        return false;
    }
    value = t;
    return true;
}

std::optional<QPageSize> ReadPaper(Args& args) {
    const std::string text = args.Value("--paper").value_or("A4");
    std::optional<QPageSize> paper = ParsePaper(text);
    if (!paper)
        std::fprintf(stderr, "--paper: expected A4, A3, Letter or WxHmm, got %s\n", text.c_str());
    return paper;
}

// print --dpi: the picture computed at the PDF's resolution and drawn onto
// its page one picture pixel per device pixel.
int PrintAtResolutionToPdf(Args& args, const std::string& pdf, const QPageSize& paper,
                           const PageOptions& options) {
    const std::optional<double> dpi = args.Number("--dpi");
    if (!args.Valid() || !dpi)
        return Usage(kPrintUsage);
    const auto app = StartHeadlessGui();
    PdfTarget target(pdf, paper);
    // The rows go into the page's image as they are computed, one picture
    // pixel per 1/dpi inch.
    const auto sink =
        OpenPdfPictureWriter(pdf, target.Placement(0.0, 0.0, options), DocumentName(options));
    DeviceInterleaveOutcome outcome;
    PrintSettings settings;
    const int computed =
        ComputeProjectAtResolution(args, args.Positionals()[0], *dpi, *sink, outcome, settings);
    if (computed == 2)
        return Usage(kPrintUsage);
    if (computed != 0)
        return 1;
    const PrintGeometry geometry{settings.printWidthCm, settings.printHeightCm, settings.marginMm,
                                 settings.flip};
    const QRectF rect = PrintedPictureRect(geometry, kCmPerInch, kCmPerInch);  // in cm
    const QPointF corner = target.PictureCornerMm(rect, options);
    nlohmann::json j = DevicePrintJson(outcome, settings);
    j["pdf"] = pdf;
    j["printedWidthCm"] = rect.width();
    j["printedHeightCm"] = rect.height();
    j["leftMm"] = corner.x();
    j["topMm"] = corner.y();
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

}  // namespace

int RunPrint(const std::vector<std::string>& argv) {
    std::vector<std::string> options = InterleaveValueOptions();
    options.insert(options.end(), {"--pdf", "--paper", "--dpi"});
    std::vector<std::string> flags = InterleaveFlags();
    flags.insert(flags.end(), {"--centre", "--crop-marks"});
    Args args(argv, options, flags);
    const std::optional<std::string> pdf = args.Value("--pdf");
    const std::optional<QPageSize> paper = ReadPaper(args);
    if (!args.Valid() || args.Positionals().size() != 1 || !pdf || !paper)
        return Usage(kPrintUsage);
    // Placed at the corner and unmarked unless asked; named after the project.
    const PageOptions page{args.Flag("--centre"), args.Flag("--crop-marks"), args.Positionals()[0]};
    if (args.Value("--dpi"))
        return PrintAtResolutionToPdf(args, *pdf, *paper, page);

    CImage picture;
    PrintSettings settings;
    const int computed = ComputeProjectPicture(args, args.Positionals()[0], picture, settings);
    if (computed == 2)
        return Usage(kPrintUsage);
    if (computed != 0)
        return 1;

    const auto app = StartHeadlessGui();
    PdfTarget target(*pdf, *paper);
    const PrintGeometry geometry{settings.printWidthCm, settings.printHeightCm, settings.marginMm,
                                 settings.flip};
    if (picture.IsEmpty()) {
        // An empty page, as a printer gets it.
        if (!PrintResultTo(target.Target(), picture, geometry, page) || !target.Commit())
            return 1;
    } else {
        const QRectF points = PrintedPictureRect(geometry, kPointsPerInch, kPointsPerInch);
        const double dpi = picture.GetWidth() * kPointsPerInch / points.width();
        if (!target.WritePicture(picture, dpi,
                                 target.Placement(points.width(), points.height(), page),
                                 DocumentName(page)))
            return 1;
    }

    const QRectF rect = PrintedPictureRect(geometry, kCmPerInch, kCmPerInch);  // in cm
    const QPointF corner = target.PictureCornerMm(rect, page);
    const nlohmann::json j = {{"pdf", *pdf},
                              {"printWidthCm", settings.printWidthCm},
                              {"printHeightCm", settings.printHeightCm},
                              {"marginMm", settings.marginMm},
                              {"flip", settings.flip},
                              {"width", picture.GetWidth()},
                              {"height", picture.GetHeight()},
                              {"printedWidthCm", rect.width()},
                              {"printedHeightCm", rect.height()},
                              {"leftMm", corner.x()},
                              {"topMm", corner.y()}};
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

int RunTestPage(const std::vector<std::string>& argv) {
    Args args(argv, {"--pdf", "--lpi", "--lines", "--delta", "--images", "--line-width", "--paper"},
              {"--flip"});
    const std::optional<std::string> pdf = args.Value("--pdf");
    const std::optional<QPageSize> paper = ReadPaper(args);
    if (!args.Valid() || !args.Positionals().empty() || !pdf || !paper)
        return Usage(kTestPageUsage);

    // The ranges of the parameter dialog, and of the main window's lpi field.
    LensTestParameters p;
    float lpi = PrintSettings{}.lpi;
    if (!ReadRanged(args, "--lpi", lpi, 0.0, 200.0) ||
        !ReadRanged(args, "--delta", p.delta, 0.0, 1.0) ||
        !ReadRanged(args, "--images", p.images, 2, 40) ||
        !ReadRanged(args, "--lines", p.lines, 1, 25) ||
        !ReadRanged(args, "--line-width", p.lineWidth, 3.0, 1000.0))
        return Usage(kTestPageUsage);
    const bool flip = args.Flag("--flip");

    const auto app = StartHeadlessGui();
    PdfTarget target(*pdf, *paper);
    CImage patternBuffer;
    if (!PrintLensTestPageTo(target.Target(), p, lpi, flip, patternBuffer) || !target.Commit())
        return 1;

    // What each line holds, made the same way as on the page.
    nlohmann::json lines = nlohmann::json::array();
    float lineWidth = p.lineWidth;
    for (int i = 1; i <= p.lines; ++i) {
        const float pitch = LensTestPitch(lpi, p, i);
        CImage pattern;
        nlohmann::json line = {{"label", LensTestLabel(pitch)}, {"pitch", pitch}};
        if (MakeLensPattern(lineWidth, pitch, flip, p.images, pattern)) {
            line["lineWidthCm"] = lineWidth;
            line["lenses"] =
                flip ? pattern.GetHeight() / 2 : pattern.GetWidth() / uint32_t(p.images);
            line["pattern"] = {pattern.GetWidth(), pattern.GetHeight()};
        }
        lines.push_back(line);
    }
    const nlohmann::json j = {
        {"pdf", *pdf},
        {"resolution", {target.Writer().logicalDpiX(), target.Writer().logicalDpiY()}},
        {"lines", lines}};
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

}  // namespace pelorin::cli
