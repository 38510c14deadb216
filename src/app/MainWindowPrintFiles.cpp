// The picture at the printer's own resolution, beside the interleaved picture
// of "Impression": files for print shops from "Exporter", and printing one
// picture pixel per device pixel when the printer dialog's choice asks for it.
#include <QPrinter>
#include <QPrinterInfo>

#include "BusyRun.h"
#include "Desktop.h"
#include "DeviceInterleave.h"
#include "MainWindow.h"
#include "PreviewProgress.h"
#include "PreviewWidget.h"
#include "PrintAtResolution.h"
#include "PrintFileWriter.h"
#include "PrintJob.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

constexpr double kDefaultFileDpi = 720.0;

DevicePrintRequest RequestOf(const PrintProject& project, const PrintSettings& s, double dpi) {
    return {project.viewCount, s.printWidthCm, s.printHeightCm, s.lpi, s.marginMm, s.flip, dpi};
}

// The default printer's resolution across the lenses, or 720 without one.
double DefaultPrinterDpi(bool flip) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return kDefaultFileDpi;
    QPrinter printer(info, QPrinter::HighResolution);
    const double dpi = PrinterLensAxisDpi(printer, flip);
    return dpi >= kMinPrintDpi && dpi <= kMaxPrintDpi ? dpi : kDefaultFileDpi;
}

}  // namespace

void MainWindow::ExportPrintFile(const std::string& path) {
    const std::optional<double> dpi =
        CurrentDesktop().AskNumber(this, "Exporter", "Résolution (points par pouce)",
                                   DefaultPrinterDpi(m_settings.flip), kMinPrintDpi, kMaxPrintDpi);
    if (!dpi)
        return;
    std::unique_ptr<RowSink> writer = OpenPrintFileWriter(path);
    if (!writer)
        return;
    PreviewProgress progress(m_preview);
    const DevicePrintRequest request = RequestOf(m_project, m_settings, *dpi);
    DeviceInterleaveOutcome outcome;
    RunWhileBusy(
        [&]() { outcome = InterleaveAtResolution(m_project, request, *writer, &progress); });
    // A refused or too large picture has shown its reason; a file that could
    // not be written has not.
    if (!outcome.computed && !outcome.reported)
        ShowUserMessage("La sauvegarde a échoué");
    if (outcome.computed)
        ShowStatus(WrittenPictureReport(path, static_cast<uint32_t>(outcome.geometry.width),
                                        static_cast<uint32_t>(outcome.geometry.height), *dpi));
}

PageOptions MainWindow::PageOptionsOfChoices() const {
    return {m_printChoices.centre, m_printChoices.cropMarks, m_projectPath};
}

bool MainWindow::PrintAtPrinterResolution(QPrinter& printer) {
    // On this thread: the printer and its messages belong to the window.
    PreviewProgress progress(m_preview);
    const DevicePrintRequest request =
        RequestOf(m_project, m_settings, PrinterLensAxisDpi(printer, m_settings.flip));
    PrinterTarget target(printer, this);
    PrinterRowSink sink(target, PageOptionsOfChoices());
    return InterleaveAtResolution(m_project, request, sink, &progress).computed;
}

}  // namespace pelorin
