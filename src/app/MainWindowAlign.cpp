// "Auto" in "Points fixes": every view's fixed point found on view 0's, and
// with the button's right-click choices, each view's turn and zoom. The views
// are measured in the worker; the project changes only once all are done.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <atomic>

#include "AlignViews.h"
#include "BusyRun.h"
#include "DialogBuilder.h"
#include "MainWindow.h"
#include "MainWindowControls.h"
#include "PreviewProgress.h"
#include "PreviewWidget.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

// Counts the views found from view 1 on, since view 0 is the reference: with four views where two
// are found, the text reads "Auto: 2 of 3 views aligned on view 0", followed by any views the
// report asks to check.
std::string AlignedReport(const align::AlignReport& report) {
    int aligned = 0;
    for (size_t i = 1; i < report.views.size(); ++i)
        aligned += report.views[i].found ? 1 : 0;
    std::string text = "Auto: " + std::to_string(aligned) + " of " +
                       std::to_string(report.views.size() - 1) + " views aligned on view 0";
    const std::string check = report.ViewsToCheck();
    if (!check.empty())
        text += "; check " + check;
    return text;
}

}  // namespace

void MainWindow::ConnectAutoAlign() {
    auto* button = FindControlAs<QPushButton>(*m_canvas, main_ctl::kAutoAlign);
    button->setToolTip(
        QStringLiteral("Trouve le point fixe de chaque vue sur celui de la vue 0 "
                       "(clic droit : rotation et zoom aussi ; Echap : annuler)"));
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QPushButton::clicked, this, [this]() { OnAutoAlign(); });
    // The right-click menu only toggles whether the next "Auto" also turns and zooms the views;
    // nothing is measured here.
    connect(button, &QWidget::customContextMenuRequested, this, [this, button](QPoint at) {
        QMenu menu(this);
        QAction* turn = menu.addAction(QStringLiteral("Rotation"));
        QAction* zoom = menu.addAction(QStringLiteral("Zoom"));
        turn->setCheckable(true);
        zoom->setCheckable(true);
        turn->setChecked(m_autoAlignRotation);
        zoom->setChecked(m_autoAlignZoom);
        menu.exec(button->mapToGlobal(at));
        // The choices are read back after exec returns, so ticking an item, which closes the menu,
        // keeps the new state for the next run.
        m_autoAlignRotation = turn->isChecked();
        m_autoAlignZoom = zoom->isChecked();
    });
}

void MainWindow::OnAutoAlign() {
    if (m_project.mode != kModeFixedPoints || m_project.viewCount < 2) {
        ShowStatus("Auto: in \"Points fixes\", with two views or more");
        return;
    }
    align::AlignOptions options;
    options.rotation = m_autoAlignRotation;
    options.zoom = m_autoAlignZoom;
    align::AlignReport report;
    // The same flag is handed both to the busy runner (Escape) and to the measurement, which
    // checks it between views.
    std::atomic<bool> cancel{false};
    PreviewProgress progress(m_preview);
    progress.BusyMessage("Alignement automatique... (Echap : annuler)");
    progress.Background();
    // The lambda captures locals by reference; report is read only after RunWhileBusy returns.
    RunWhileBusy(
        [&]() {
            report = align::MeasureAlignment(
                m_project, options, [&](int done, int total) { progress.Step(done, total); },
                &cancel);
        },
        &cancel);
    if (report.cancelled) {
        ShowStatus("Auto: cancelled, nothing changed");
    } else if (!report.ok) {
        ShowUserMessage(report.message);
        ShowStatus("Auto: " + report.message);
    } else {
        // The project is changed only here, after a complete run; a cancelled or failed
        // measurement leaves every view as it was.
        align::ApplyAlignment(m_project, report, options);
        ShowStatus(AlignedReport(report));
    }
    // Each view's display is refreshed whichever way the run ended, before the current view is
    // redrawn.
    for (int i = 0; i < m_project.viewCount; ++i)
        m_project.RefreshDisplay(i);
    RedrawPreview(m_currentView);
}

}  // namespace pelorin
