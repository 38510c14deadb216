// The main window's views: the list box, adding and removing views, the
// alignment buttons and the full-screen viewer.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "Desktop.h"
#include "DialogBuilder.h"
#include "FullScreenViewer.h"
#include "MainWindow.h"
#include "MainWindowControls.h"
#include "PreviewWidget.h"

namespace pelorin {

namespace {

// Pairs of a label and its patterns, all separated by "|"; OnAddViews passes it to the desktop's
// file dialog.
const char kImageFilter[] =
    "ALL (*.jpg;*.bmp;*.png;*.tif)|*.jpg;*.bmp;*.png;*.tif|Jpeg Files(*.jpg)|*.jpg|"
    "Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|Png files(*.png)|*.png|";

}  // namespace

// Wires each control id to its handler. The buttons, edits and preview signals connected here are
// the only ways the user reaches the handlers of these files.
void MainWindow::ConnectControls() {
    OnButton(main_ctl::kAddViews, &MainWindow::OnAddViews);
    OnButton(main_ctl::kRemoveView, &MainWindow::OnRemoveView);
    OnButton(main_ctl::kRemoveAllViews, &MainWindow::OnRemoveAll);
    OnButton(main_ctl::kComposer, &MainWindow::OnComposer);
    OnButton(main_ctl::kDepthViews, &MainWindow::OnDepthViews);
    OnButton(main_ctl::kMoveViewLater, &MainWindow::OnMoveLater);
    OnButton(main_ctl::kMoveViewEarlier, &MainWindow::OnMoveEarlier);
    OnButton(main_ctl::kNextView, &MainWindow::OnNextView);
    OnButton(main_ctl::kPreviousView, &MainWindow::OnPreviousView);
    OnButton(main_ctl::kResetAdjustments, &MainWindow::OnResetAdjustments);
    OnButton(main_ctl::kTransparency, &MainWindow::OnTransparency);
    OnButton(main_ctl::kAnaglyph, &MainWindow::OnAnaglyph);
    OnButton(main_ctl::kStepForward, &MainWindow::OnStepForward);
    OnButton(main_ctl::kStepBack, &MainWindow::OnStepBack);
    OnButton(main_ctl::kLoadProject, &MainWindow::OnLoadProject);
    OnButton(main_ctl::kSaveProject, &MainWindow::OnSaveProject);
    OnButton(main_ctl::kExport, &MainWindow::OnExport);
    OnButton(main_ctl::kSampling, &MainWindow::OnSampling);
    OnButton(main_ctl::kLensPreview, &MainWindow::OnLensPreview);
    OnButton(main_ctl::kCreateRepetition, &MainWindow::OnCreateRepetition);
    OnButton(main_ctl::kApplyRepetition, &MainWindow::OnApplyRepetition);
    OnButton(main_ctl::kWebcamStart, &MainWindow::OnWebcamStart);
    OnButton(main_ctl::kWebcamCapture, &MainWindow::OnWebcamCapture);
    OnButton(main_ctl::kRadio3D, &MainWindow::OnRadio3D);
    OnButton(main_ctl::kRadioFlip, &MainWindow::OnRadioFlip);
    ConnectAutoAlign();

    struct Move {
        int id, dx, dy;
    };
    // Each pair of buttons passes opposite steps to OnShift: left gives dx +1 and right -1, up
    // gives dy +1 and down -1.
    for (Move m : {Move{main_ctl::kMoveLeft, 1, 0}, Move{main_ctl::kMoveRight, -1, 0},
                   Move{main_ctl::kMoveUp, 0, 1}, Move{main_ctl::kMoveDown, 0, -1}}) {
        connect(FindControlAs<QPushButton>(*m_canvas, m.id), &QPushButton::clicked, this,
                [this, m]() { OnShift(m.dx, m.dy); });
    }
    // Generic lambda: any callable can be the action, and QAbstractButton covers push buttons and
    // check boxes alike.
    auto click = [this](int id, auto action) {
        connect(FindControlAs<QAbstractButton>(*m_canvas, id), &QAbstractButton::clicked, this,
                action);
    };
    // One click is one fixed step: rotation ±0.002, zoom ±0.005, contrast ±1, brightness ±5.
    click(main_ctl::kRotateLeft, [this]() { OnRotate(0.002f); });
    click(main_ctl::kRotateRight, [this]() { OnRotate(-0.002f); });
    click(main_ctl::kZoomIn, [this]() { OnZoom(0.005f); });
    click(main_ctl::kZoomOut, [this]() { OnZoom(-0.005f); });
    click(main_ctl::kContrastUp, [this]() { OnContrast(1); });
    click(main_ctl::kContrastDown, [this]() { OnContrast(-1); });
    click(main_ctl::kBrightnessUp, [this]() { OnBrightness(5); });
    click(main_ctl::kBrightnessDown, [this]() { OnBrightness(-5); });
    // Both boxes reach OnFixedSize with their own id, which decides which side may be set fixed.
    click(main_ctl::kFixedWidth, [this]() { OnFixedSize(main_ctl::kFixedWidth); });
    click(main_ctl::kFixedHeight, [this]() { OnFixedSize(main_ctl::kFixedHeight); });
    // The alignment bar only reads the controls into the settings; it redraws nothing.
    click(main_ctl::kAlignmentBar, [this]() { ReadControls(); });

    // Fires only for the user's choices, since every selection made in code goes through a
    // QSignalBlocker.
    connect(m_list, &QListWidget::currentRowChanged, this, [this]() { OnListSelection(); });

    // The lens is read as it is typed; every typed field is taken (or
    // refused) when the user is done with it: Return or leaving it.
    connect(FindControlAs<QLineEdit>(*m_canvas, main_ctl::kLpi), &QLineEdit::textEdited, this,
            [this]() { OnLpiEdited(); });
    // The lpi field appears both here and above: textEdited tracks typing, editingFinished takes
    // the final value.
    for (int id : {main_ctl::kPrintWidth, main_ctl::kPrintHeight, main_ctl::kMargin, main_ctl::kLpi,
                   main_ctl::kRepeatHeight, main_ctl::kRepeatWidth, main_ctl::kRepeatCount}) {
        connect(FindControlAs<QLineEdit>(*m_canvas, id), &QLineEdit::editingFinished, this,
                [this, id]() {
                    // Left for a button: its action takes the field first (and
                    // stops when the value is refused); what it leaves is
                    // taken right after.
                    if (!Edit(id)->hasFocus() &&
                        qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
                        // A zero-delay timer queues FinishField behind the pending click, so the
                        // button's handler runs first.
                        QTimer::singleShot(0, this, [this, id]() { FinishField(id); });
                        return;
                    }
                    FinishField(id);
                });
    }
    // A new printer resolution only rewrites the shown values.
    connect(FindControlAs<QComboBox>(*m_canvas, main_ctl::kPrinterDpi),
            &QComboBox::currentIndexChanged, this, [this]() { WriteControls(); });

    // Press starts a zone drag, move extends it only while m_zoneDrag is set, release clears the
    // flag.
    connect(m_preview, &PreviewWidget::leftPressed, this, &MainWindow::OnPreviewPress);
    connect(m_preview, &PreviewWidget::pointerMoved, this, &MainWindow::OnPreviewMove);
    connect(m_preview, &PreviewWidget::leftReleased, this, &MainWindow::OnPreviewRelease);
    connect(m_preview, &PreviewWidget::leftDoubleClicked, this, [this]() { OpenViewer(); });
    connect(m_preview, &PreviewWidget::rightPressed, this, [this]() {
        // Right-click steps to the next view, wrapping, only outside the webcam and in modes up to
        // "Selection zone".
        if (m_viewMode != 0 || m_project.mode > kModeZone)
            return;
        SelectNext();
        RedrawPreview(m_currentView);
    });
}

// Ids with no button are skipped, so an absent control leaves its handler unconnected.
void MainWindow::OnButton(int id, void (MainWindow::*handler)()) {
    if (auto* button = FindControlAs<QAbstractButton>(*m_canvas, id)) {
        connect(button, &QAbstractButton::clicked, this, handler);
    }
}

// The list shows one entry per view, in view order; the selection is the
// current view.
void MainWindow::SelectEntry(int row) {
    // Blocks currentRowChanged so setting the row here does not call OnListSelection, which would
    // turn the webcam off and redraw.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(row);
    // Read back from the list: on an empty list the current view becomes -1 whatever row was
    // asked.
    m_currentView = m_list->currentRow();
}

// Rebuilds the list only when its count or any entry's text differs from the project's short
// names, in order.
void MainWindow::FollowProjectViews() {
    bool same = m_list->count() == m_project.viewCount;
    for (int i = 0; same && i < m_project.viewCount; ++i)
        same = m_list->item(i)->text().toStdString() == m_project.views[i].shortName;
    if (!same) {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const ViewEntry& view : m_project.views)
            m_list->addItem(QString::fromStdString(view.shortName));
        // After a rebuild the view last drawn may be another, so a redraw of -1 no longer reuses
        // it.
        m_boundView = -1;
    }
    // The current view stays where it was when it still names a view.
    const int current = m_currentView >= 0 && m_currentView < m_project.viewCount
                            ? m_currentView
                            : m_project.viewCount - 1;
    // Example: current 5 with 3 views selects 2; with no views it selects -1.
    SelectEntry(current);
}

// The new entry becomes the current view.
void MainWindow::AppendListEntry(const std::string& text) {
    m_list->addItem(QString::fromStdString(text));
    SelectEntry(m_list->count() - 1);
}

// Views are added only in "Chargement".
void MainWindow::OnAddViews() {
    if (m_project.mode != kModeLoading)
        return;
    AddViewFiles(CurrentDesktop().OpenFiles(this, kImageFilter, "", true));
}

void MainWindow::AddViewFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Draws the window before each file is loaded.
        repaint();
        const std::string shortName = ShortNameOf(path);
        // A refused file gets no list entry, so entries and views stay one to one.
        if (m_project.AddView(path, shortName) != 0)
            continue;  // AddView told the user
        AppendListEntry(shortName);
        RedrawPreview(m_currentView);
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnRemoveView() {
    // The removed row is the list's selection, which may differ from m_currentView.
    const int selected = m_list->currentRow();
    if (m_project.mode != kModeLoading || selected < 0)
        return;
    m_project.RemoveView(selected);
    {
        const QSignalBlocker quiet(m_list);
        delete m_list->takeItem(selected);
        // The selection moves to the entry before the removed one, or to the first.
        m_list->setCurrentRow(selected > 0 ? selected - 1 : 0);
    }
    // The current view stays, standing for the last view when it lies past it.
    if (m_currentView >= m_project.viewCount)
        m_currentView = m_project.viewCount - 1;
    RedrawPreview(0);
}

void MainWindow::OnRemoveAll() {
    ClearViews();
    RedrawPreview(m_currentView);
}

// Empties the list, project, project path and mode text together, leaving no current or bound
// view.
void MainWindow::ClearViews() {
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
    }
    // The reset keeps the preview's size.
    m_project.ResetProject(m_project.previewWidth, m_project.previewHeight);
    m_projectPath.clear();
    m_modeText = ModeName(kModeLoading);
    FindControlAs<QLabel>(*m_canvas, main_ctl::kModeText)
        ->setText(QString::fromStdString(m_modeText));
    m_currentView = -1;
    m_boundView = -1;
}

void MainWindow::OnMoveLater() {
    // The current view needs a successor: with 4 views, view 3 cannot move later.
    if (m_project.mode != kModeLoading || m_currentView < 0 ||
        m_currentView >= m_project.viewCount - 1)
        return;
    const int from = m_currentView;
    // The project and the list are reordered the same way; the list item is moved, not recreated.
    m_project.SwapViews(from, from + 1);
    {
        const QSignalBlocker quiet(m_list);
        QListWidgetItem* item = m_list->takeItem(from);
        m_list->insertItem(from + 1, item);
    }
    // The current view follows the moved view to its new place.
    SelectEntry(from + 1);
    WriteControls();
    RedrawPreview(m_currentView);
}

void MainWindow::OnMoveEarlier() {
    // The current view needs a predecessor: view 0 cannot move earlier.
    if (m_project.mode != kModeLoading || m_currentView <= 0 ||
        m_currentView >= m_project.viewCount)
        return;
    const int from = m_currentView;
    m_project.SwapViews(from, from - 1);
    {
        const QSignalBlocker quiet(m_list);
        QListWidgetItem* item = m_list->takeItem(from);
        m_list->insertItem(from - 1, item);
    }
    SelectEntry(from - 1);
    WriteControls();
    RedrawPreview(m_currentView);
}

void MainWindow::OnListSelection() {
    // Choosing a view in the list ends a live webcam picture first.
    WebcamOff();
    m_currentView = m_list->currentRow();
    RedrawPreview(m_currentView);
}

// Moves the selection forward, wrapping: with 3 entries row 2 goes to 0, and no selection (-1)
// goes to 0.
void MainWindow::SelectNext() {
    const int count = m_list->count();
    if (count == 0)
        return;
    const int row = m_list->currentRow();
    SelectEntry(row + 1 >= count ? 0 : row + 1);
}

void MainWindow::OnNextView() {
    WebcamOff();
    SelectNext();
    RedrawPreview(m_currentView);
}

void MainWindow::OnPreviousView() {
    WebcamOff();
    const int count = m_list->count();
    if (count > 0) {
        const int row = m_list->currentRow();
        // Wraps the other way: row 0 or no selection goes to the last entry.
        SelectEntry(row <= 0 ? count - 1 : row - 1);
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnShift(int dx, int dy) {
    // Each adjustment applies to the current view in the project, then the preview is redrawn with
    // it.
    m_project.ShiftView(m_currentView, dx, dy);
    RedrawPreview(m_currentView);
}

void MainWindow::OnRotate(float delta) {
    m_project.RotateView(m_currentView, delta);
    RedrawPreview(m_currentView);
}

void MainWindow::OnZoom(float delta) {
    m_project.ZoomView(m_currentView, delta);
    RedrawPreview(m_currentView);
}

void MainWindow::OnResetAdjustments() {
    m_project.ResetAdjustments(m_currentView, m_project.mode);
    RedrawPreview(m_currentView);
}

void MainWindow::OnContrast(int step) {
    m_project.StepContrast(m_currentView, step);
    RedrawPreview(m_currentView);
}

void MainWindow::OnBrightness(int step) {
    m_project.StepBrightness(m_currentView, step);
    RedrawPreview(m_currentView);
}

void MainWindow::OnTransparency() {
    // Transparency and the anaglyph preview exclude each other: turning one on turns the other
    // off, turning one off leaves the other as it was.
    if (m_project.transparency == 0.0f) {
        m_project.transparency = 0.7f;
        m_project.anaglyphPreview = 0;
    } else {
        m_project.transparency = 0.0f;
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnAnaglyph() {
    if (m_project.anaglyphPreview == 0) {
        m_project.anaglyphPreview = 1;
        m_project.transparency = 0.0f;
    } else {
        m_project.anaglyphPreview = 0;
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OpenViewer() {
    // The viewer shows the views as loaded; it opens in "Chargement" on a view.
    if (m_project.mode != kModeLoading || m_currentView < 0 || m_currentView >= m_project.viewCount)
        return;
    // The viewer starts on the current view.
    m_viewer->Open(m_currentView);
}

}  // namespace pelorin
