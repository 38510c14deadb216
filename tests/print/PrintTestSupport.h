#pragma once
// Shared by the printing tests: PDF targets with known margins (through the
// window's printer and through Qt Gui's PDF writer) and a place for output
// files.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <string>

#include "../platform_qt/QtTestApp.h"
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
