// The main window's workflow: stepping through the modes (the steps
// themselves are the core's), projects, exports, printing, the print size
// rules and the repetition buttons.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QSignalBlocker>
#include <cctype>

#include "BusyRun.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "FieldExchange.h"
#include "Interleave.h"
#include "MainWindow.h"
#include "MainWindowControls.h"
#include "PreparedViewExport.h"
#include "PreviewProgress.h"
#include "PreviewWidget.h"
#include "PrintFileWriter.h"
#include "PrintJob.h"
#include "PrintResult.h"
#include "PrinterActions.h"
#include "Repetition.h"
#include "SamplingDialog.h"
#include "Workflow.h"

namespace pelorin {

namespace {

const char kProjectFilter[] = "Pip! file |*.pip|";
const char kBitmapFilter[] = "Bmp file(*.bmp)|*.bmp";
// In "Impression" the picture can also be computed at a printer's resolution
// into a TIFF or PNG that carries it.
const char kPrintFileFilter[] =
    "Bmp file(*.bmp)|*.bmp|TIFF (*.tif)|*.tif;*.tiff|PNG (*.png)|*.png|";

// A field being typed reads as the number at its start; text that is not a
// number reads as 0.
double TypedNumber(const QLineEdit* edit) {
    const std::string text = edit->text().trimmed().toStdString();
    size_t used = 0;
    while (used < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[used])) || text[used] == '.' ||
            text[used] == ',' || (used == 0 && (text[0] == '-' || text[0] == '+')))) {
        ++used;
    }
    float value = 0.0f;
    for (size_t n = used; n > 0; --n) {
        if (FieldExchange::ParseFloat(text.substr(0, n), value))
            return value;
    }
    return 0.0;
}

}  // namespace

void MainWindow::ShowModeText(bool indented) {
    const char* name = ModeName(m_project.mode);
    m_modeText = indented ? std::string("   ") + name : std::string(name);
    FindControlAs<QLabel>(*m_canvas, main_ctl::kModeText)
        ->setText(QString::fromStdString(m_modeText));
}

void MainWindow::OnStepForward() {
    WebcamOff();
    if (!FinishTyping())
        return;
    if (m_project.mode == kModeLoading && m_list->count() == 0)
        return;
    StepOutcome outcome;
    if (m_project.mode == kModeCompute) {
        // The computation reads the typed values; a refused value stops it.
        if (!ReadControls())
            return;
        PreviewProgress progress(m_preview);
        RunWhileBusy([&]() { outcome = StepForward(m_project, m_settings, &progress); });
        if (outcome.interleave.computed)
            ShowStatus(ComputedReport());
    } else {
        outcome = StepForward(m_project, m_settings, nullptr);
    }
    if (outcome.settingsChanged)
        WriteControls();
    if (!outcome.modeChanged && !outcome.printRequested) {
        // "Selection zone" without a zone stays, its sizes now fixed; a
        // refused computation stays in "Calcul" with its message, showing the
        // view again instead of its progress.
        RedrawPreview(m_currentView);
        return;
    }
    if (outcome.printRequested)
        PrintResult();
    if (outcome.selectFirstView)
        SelectEntry(0);
    ShowModeText(true);
    RedrawPreview(m_currentView);
    WriteControls();
}

void MainWindow::OnStepBack() {
    if (!FinishTyping())
        return;
    const StepOutcome outcome = StepBack(m_project, m_settings);
    if (outcome.selectFirstView)
        SelectEntry(0);
    ShowModeText(false);
    RedrawPreview(m_currentView);
    WriteControls();
}

std::string MainWindow::ComputedReport() const {
    const CImage& result = m_project.resultImage;
    return QStringLiteral("Calculé : %1 × %2 pixels, impression %3 × %4 cm, marge imprimée %5 mm")
        .arg(result.GetWidth())
        .arg(result.GetHeight())
        .arg(m_settings.printWidthCm, 0, 'f', 2)
        .arg(m_settings.printHeightCm, 0, 'f', 2)
        .arg(m_settings.printedMarginMm, 0, 'f', 2)
        .toStdString();
}

void MainWindow::PrintResult() {
    // A stopped computation leaves no picture: there is nothing to print.
    if (m_project.resultImage.IsEmpty())
        return;
    PrintGeometry geometry;
    geometry.widthCm = m_settings.printWidthCm;
    geometry.heightCm = m_settings.printHeightCm;
    // The margin the picture was computed with (whole lenses), so that every
    // lens block of it prints at the sheet's pitch.
    geometry.marginMm = m_settings.printedMarginMm;
    geometry.flip = m_settings.flip;
    QPrinter printer(QPrinter::HighResolution);
    // Named before the dialog, whose "print to file" then proposes the
    // project's name rather than "print.pdf".
    printer.setDocName(QString::fromStdString(DocumentName(PageOptionsOfChoices())));
    if (!CurrentDesktop().ChoosePrinterAndResolution(this, printer, m_printChoices))
        return;
    if (m_printChoices.atDeviceResolution) {
        PrintAtPrinterResolution(printer);
        return;
    }
    PrinterTarget target(printer, this);
    PrintResultTo(target, m_project.resultImage, geometry, PageOptionsOfChoices());
}

void MainWindow::OnLoadProject() {
    if (!FinishTyping())
        return;
    const std::vector<std::string> paths =
        CurrentDesktop().OpenFiles(this, kProjectFilter, "*.pip", false);
    if (paths.empty())
        return;
    repaint();
    LoadProjectFrom(paths.front());
}

void MainWindow::LoadProjectFrom(const std::string& path) {
    ClearViews();
    RedrawPreview(m_currentView);
    PreviewProgress progress(m_preview);
    ProjectReplayOptions options;
    options.onViewAdded = [this](int, const std::string& shortName) { AppendListEntry(shortName); };
    options.afterLoad = [this](const ProjectLoadResult& result) {
        if (!result.headerRead)
            return;
        // 0 "3D", 1 "Flip"; any other value leaves both unchecked.
        m_flipRadio = (result.flipIndex == 0 || result.flipIndex == 1) ? result.flipIndex : -1;
        WriteControls();
    };
    // The replay computes the interleaved picture on its way to "Impression".
    options.progress = &progress;
    options.runComputation = [](const std::function<void()>& replay) { RunWhileBusy(replay); };
    const ProjectReplayResult result = LoadAndReplayProject(m_project, m_settings, path, options);
    m_projectPath = path;
    if (!result.replayed)
        return;
    // Every step taken from "Chargement" on selected the first view.
    if (result.replay.stepsRun > 0)
        SelectEntry(0);
    RedrawPreview(m_currentView);
    ShowModeText(true);
    WriteControls();
}

void MainWindow::OnSaveProject() {
    if (!FinishTyping())
        return;
    const std::optional<std::string> path =
        CurrentDesktop().SaveFile(this, kProjectFilter, "*.pip");
    if (path) {
        repaint();
        if (m_project.SaveProject(*path, m_settings.acceptedWidthCm, m_settings.acceptedHeightCm,
                                  m_settings.lpi, m_settings.flip ? 2 : 1))
            m_projectPath = *path;
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnExport() {
    if (!FinishTyping())
        return;
    if (m_project.mode < kModeFixedPoints)
        return;
    // In "Impression" the export is the computed picture; a stopped
    // computation left none.
    if (m_project.mode == kModePrint && m_project.resultImage.IsEmpty())
        return;
    // The type chosen last is offered first (in "Impression", where there is
    // a choice).
    const bool printFile = m_project.mode == kModePrint;
    const int type = printFile ? m_exportType : 0;
    const std::optional<std::string> path = CurrentDesktop().SaveFileOfType(
        this, printFile ? kPrintFileFilter : kBitmapFilter, "*.bmp", type);
    if (!path) {
        RedrawPreview(m_currentView);
        return;
    }
    repaint();
    RedrawPreview(m_currentView);
    if (m_project.mode == kModeCompute) {
        // The prepared views, one file each, named after the chosen path.
        PreviewProgress progress(m_preview);
        InterleaveOutcome outcome;
        RunWhileBusy([&]() {
            const InterleaveJob job{m_settings.printWidthCm,
                                    m_settings.printHeightCm,
                                    m_settings.lpi,
                                    0.0f,
                                    false,
                                    &progress};
            outcome = m_project.anaglyphPreview ? ExportAnaglyph(m_project, job, *path)
                                                : ExportViews(m_project, job, *path);
            m_settings.printWidthCm = outcome.widthCm;
            m_settings.printHeightCm = outcome.heightCm;
        });
        if (!outcome.files.empty())
            ShowStatus(WrittenFilesReport(outcome.files));
    } else if (printFile) {
        const PrintFileFormat format = PrintFileFormatOf(*path);
        m_exportType = format == PrintFileFormat::kTiff  ? 1
                       : format == PrintFileFormat::kPng ? 2
                                                         : 0;
        if (format != PrintFileFormat::kNone) {
            ExportPrintFile(*path);
        } else if (SaveResult(m_project, *path)) {
            ShowStatus(WrittenPictureReport(*path, m_project.resultImage.GetWidth(),
                                            m_project.resultImage.GetHeight(),
                                            ResultPixelsPerInch()));
        }
    }
    RedrawPreview(m_currentView);
}

double MainWindow::ResultPixelsPerInch() const {
    // Across the lenses, as the picture prints at its physical size.
    PrintGeometry geometry;
    geometry.widthCm = m_settings.printWidthCm;
    geometry.heightCm = m_settings.printHeightCm;
    geometry.marginMm = m_settings.printedMarginMm;
    geometry.flip = m_settings.flip;
    const QRectF inches = PrintedPictureRect(geometry, 1.0, 1.0);
    const CImage& result = m_project.resultImage;
    return m_settings.flip ? result.GetHeight() / inches.height()
                           : result.GetWidth() / inches.width();
}

std::string WrittenPictureReport(const std::string& path, uint32_t width, uint32_t height,
                                 double dpi) {
    return QStringLiteral("Écrit : %1 (%2 × %3 pixels, %4 ppp)")
        .arg(QString::fromStdString(path))
        .arg(width)
        .arg(height)
        .arg(dpi, 0, 'f', 1)
        .toStdString();
}

std::string WrittenFilesReport(const std::vector<std::string>& files) {
    if (files.size() == 1)
        return "Écrit : " + files.front();
    return "Écrit : " + std::to_string(files.size()) + " fichiers, de " + files.front() + " à " +
           files.back();
}

void MainWindow::OnSampling() {
    SamplingDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The patterns are built in a scratch picture, so the computed result the
    // preview shows in "Impression" survives a test page.
    CImage patternBuffer;
    PrintLensTestPage(this, dialog.parameters, m_settings.lpi, m_settings.flip, patternBuffer);
    RedrawPreview(m_currentView);
}

void MainWindow::OnRadio3D() {
    FinishTyping();
    ReadControls();
    m_settings.flip = false;
    WriteControls();
    RedrawPreview(m_currentView);
}

void MainWindow::OnRadioFlip() {
    FinishTyping();
    ReadControls();
    m_settings.flip = true;
    RedrawPreview(m_currentView);
}

void MainWindow::OnFixedSize(int clickedId) {
    FinishTyping();
    ReadControls();
    if (m_project.mode >= kModeCompute) {
        m_settings.fixedWidth = true;
        m_settings.fixedHeight = true;
    } else if (clickedId == main_ctl::kFixedWidth && !m_settings.fixedHeight) {
        // At least one side stays fixed.
        m_settings.fixedWidth = true;
    } else if (clickedId == main_ctl::kFixedHeight && !m_settings.fixedWidth) {
        m_settings.fixedHeight = true;
    }
    WriteControls();
    RedrawPreview(m_currentView);
}

void MainWindow::OnLpiEdited() {
    m_settings.lpi =
        static_cast<float>(TypedNumber(FindControlAs<QLineEdit>(*m_canvas, main_ctl::kLpi)));
}

void MainWindow::OnCreateRepetition() {
    if (!FinishTyping())
        return;
    if (m_currentView < 0)
        return;
    CreateRepetitionSource(m_project, m_currentView, m_repeatCount, ShowEachNewView());
    AfterRepetition();
}

void MainWindow::OnApplyRepetition() {
    if (!FinishTyping())
        return;
    if (m_project.viewCount == 0)
        return;
    ApplyRepetition(m_project, m_repeatWidth, m_repeatHeight, m_repeatCount, ShowEachNewView());
    AfterRepetition();
}

PrintProject::ViewAddedCallback MainWindow::ShowEachNewView() {
    // The list is emptied when the first frame arrives (the project's views
    // were replaced then), never before: a run that keeps the views keeps the
    // list too.
    return [this](int index, const std::string& path) {
        if (index == 0) {
            const QSignalBlocker quiet(m_list);
            m_list->clear();
            m_currentView = -1;
            m_boundView = -1;
        }
        AppendListEntry(path);
        RedrawPreview(index);
    };
}

void MainWindow::AfterRepetition() {
    // Whatever the run did (views replaced, kept, or emptied), the list, the
    // current view and the mode text show the project as it now is.
    FollowProjectViews();
    if (QString::fromStdString(m_modeText).trimmed().toStdString() != ModeName(m_project.mode)) {
        m_modeText = ModeName(m_project.mode);
        FindControlAs<QLabel>(*m_canvas, main_ctl::kModeText)
            ->setText(QString::fromStdString(m_modeText));
    }
    RedrawPreview(m_currentView);
}

}  // namespace pelorin
