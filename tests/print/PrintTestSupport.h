#pragma once
// Shared by the printing tests: a PDF printer with known margins and a place
// for output files.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <string>

#include "../platform_qt/QtTestApp.h"

inline std::string TestOutputPath(const std::string& name) {
    const char* work = std::getenv("PELORIN_WORK_DIR");
    std::filesystem::path dir =
        work ? work : std::filesystem::temp_directory_path() / "pelorin-tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// An A4 PDF printer at 1200 dpi whose printable area starts half an inch from
// the left and three quarters of an inch from the top, so the corner is not
// the paper's. (Qt rounds margins to whole points, so these are whole points.)
inline std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path) {
    EnsureQtApp();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(36, 54, 36, 54), QPageLayout::Point));
    std::filesystem::remove(path);
    return printer;
}

// Printable area corner of MakePdfPrinter, in points from the paper's top-left.
constexpr double kAreaLeft = 36.0;
constexpr double kAreaTop = 54.0;
constexpr double kPointsPerCm = 72.0 / 2.54;
constexpr double kPointsPerMm = 72.0 / 25.4;
// 0.01 mm in points.
constexpr double kHundredthMm = kPointsPerMm / 100.0;
