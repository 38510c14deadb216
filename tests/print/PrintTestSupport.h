#pragma once
// Shared by the printing tests: PDF targets with known margins (through the
// window's printer and through Qt Gui's PDF writer) and a place for output
// files.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform_qt/QtTestApp.h"
#include "CommandOutput.h"
#include "PrintJob.h"
#include "PrintTarget.h"

inline std::string TestOutputPath(const std::string& name) {
    const char* work = std::getenv("PELORIN_WORK_DIR");
    std::filesystem::path dir =
        work ? work : std::filesystem::temp_directory_path() / "pelorin-tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// An A4 page whose printable area starts half an inch from the left and three
// quarters of an inch from the top, so the corner is not the paper's. (Qt
// rounds margins to whole points, so these are whole points.)
inline QPageLayout TestPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 54, 36, 54),
                       QPageLayout::Point);
}

// A PDF printer at 1200 dpi with TestPageLayout.
inline std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path) {
    EnsureQtApp();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setPageLayout(TestPageLayout());
    std::filesystem::remove(path);
    return printer;
}

// The two ways a page reaches a PDF file.
enum class PdfVia { Printer, Writer };

inline const char* PdfViaName(PdfVia via) {
    return via == PdfVia::Printer ? "printer" : "writer";
}

// A print target with TestPageLayout at 1200 dpi writing path: the window's
// printer (QPrinter) or the command line's writer (QPdfWriter).
class TestPdfTarget : public pelorin::PrintTarget {
  public:
    TestPdfTarget(const std::string& path, PdfVia via) {
        if (via == PdfVia::Printer) {
            m_printer = MakePdfPrinter(path);
            m_target = std::make_unique<pelorin::PrinterTarget>(*m_printer, nullptr);
        } else {
            EnsureQtApp();
            std::filesystem::remove(path);
            auto writer = std::make_unique<pelorin::PdfFileTarget>(QString::fromStdString(path));
            writer->Writer().setPageLayout(TestPageLayout());
            m_target = std::move(writer);
        }
    }
    QPagedPaintDevice& Device() override { return m_target->Device(); }
    bool Begin(QPainter& painter, const std::string& docName) override {
        return m_target->Begin(painter, docName);
    }
    bool End(QPainter& painter) override { return m_target->End(painter); }

  private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<pelorin::PrintTarget> m_target;
};

// Printable area corner of MakePdfPrinter, in points from the paper's top-left.
constexpr double kAreaLeft = 36.0;
constexpr double kAreaTop = 54.0;
constexpr double kPointsPerCm = 72.0 / 2.54;
constexpr double kPointsPerMm = 72.0 / 25.4;
// 0.01 mm in points.
constexpr double kHundredthMm = kPointsPerMm / 100.0;

// The document title pdfinfo reads from a PDF ("" without one).
inline std::string PdfTitle(const std::string& path) {
    const std::string info = pelorin::test::CommandOutput("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = info.find("Title:");
    if (at == std::string::npos)
        return {};
    const size_t start = info.find_first_not_of(' ', at + 6);
    return info.substr(start, info.find('\n', start) - start);
}

// The first page drawn by pdftoppm in grey at dpi, without smoothing (so a
// hairline is black pixels): width x height bytes, rows top first.
struct GreyPage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int At(double xPoints, double yPoints, double dpi) const {
        const int x = int(xPoints * dpi / 72.0), y = int(yPoints * dpi / 72.0);
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : -1;
    }
    // The darkest pixel within two pixels of a point (a hairline may fall on
    // either side of it); -1 outside the page.
    int DarkestNear(double xPoints, double yPoints, double dpi) const {
        int darkest = 256;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int v = At(xPoints + dx * 72.0 / dpi, yPoints + dy * 72.0 / dpi, dpi);
                if (v < 0)
                    return -1;
                darkest = std::min(darkest, v);
            }
        return darkest;
    }
};
inline GreyPage RenderGrey(const std::string& pdf, int dpi) {
    const std::string pgm =
        pelorin::test::CommandOutput("pdftoppm -f 1 -l 1 -gray -aa no -aaVector no -r " +
                                     std::to_string(dpi) + " '" + pdf + "' 2>/dev/null");
    GreyPage page;
    int maxValue = 0, consumed = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &maxValue,
                    &consumed) != 3)
        return {};
    const size_t start = size_t(consumed) + 1;
    if (pgm.size() < start + size_t(page.width) * page.height)
        return {};
    page.pixels.assign(pgm.begin() + long(start),
                       pgm.begin() + long(start) + long(page.width) * page.height);
    return page;
}
