// The main window's views: the list box, adding and removing views, the
// alignment buttons and the full-screen viewer.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "Desktop.h"
#include "DialogBuilder.h"
#include "FullScreenViewer.h"
#include "MainWindow.h"
#include "PreviewWidget.h"

namespace pelorin {

namespace {

const char kImageFilter[] =
    "ALL (*.jpg;*.bmp;*.png;*.tif)|*.jpg;*.bmp;*.png;*.tif|Jpeg Files(*.jpg)|*.jpg|"
    "Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|Png files(*.png)|*.png|";

}  // namespace

void MainWindow::ConnectControls() {
    OnButton(1032, &MainWindow::OnAddViews);
    OnButton(1033, &MainWindow::OnRemoveView);
    OnButton(1037, &MainWindow::OnRemoveAll);
    OnButton(1050, &MainWindow::OnComposer);
    OnButton(1035, &MainWindow::OnMoveLater);
    OnButton(1036, &MainWindow::OnMoveEarlier);
    OnButton(1019, &MainWindow::OnNextView);
    OnButton(1018, &MainWindow::OnPreviousView);
    OnButton(1012, &MainWindow::OnResetAdjustments);
    OnButton(1020, &MainWindow::OnTransparency);
    OnButton(1030, &MainWindow::OnAnaglyph);
    OnButton(1038, &MainWindow::OnStepForward);
    OnButton(1039, &MainWindow::OnStepBack);
    OnButton(1006, &MainWindow::OnLoadProject);
    OnButton(1007, &MainWindow::OnSaveProject);
    OnButton(1029, &MainWindow::OnExport);
    OnButton(1027, &MainWindow::OnSampling);
    OnButton(1109, &MainWindow::OnCreateRepetition);
    OnButton(1108, &MainWindow::OnApplyRepetition);
    OnButton(1052, &MainWindow::OnWebcamStart);
    OnButton(1053, &MainWindow::OnWebcamCapture);
    OnButton(1044, &MainWindow::OnRadio3D);
    OnButton(1045, &MainWindow::OnRadioFlip);

    struct Move {
        int id, dx, dy;
    };
    for (Move m : {Move{1011, 1, 0}, Move{1013, -1, 0}, Move{1015, 0, 1}, Move{1014, 0, -1}}) {
        connect(FindControlAs<QPushButton>(*m_canvas, m.id), &QPushButton::clicked, this,
                [this, m]() { OnShift(m.dx, m.dy); });
    }
    auto click = [this](int id, auto action) {
        connect(FindControlAs<QAbstractButton>(*m_canvas, id), &QAbstractButton::clicked, this,
                action);
    };
    click(1016, [this]() { OnRotate(0.002f); });
    click(1017, [this]() { OnRotate(-0.002f); });
    click(1021, [this]() { OnZoom(0.005f); });
    click(1026, [this]() { OnZoom(-0.005f); });
    click(1117, [this]() { OnContrast(1); });
    click(1118, [this]() { OnContrast(-1); });
    click(1120, [this]() { OnBrightness(5); });
    click(1119, [this]() { OnBrightness(-5); });
    click(1042, [this]() { OnFixedSize(1042); });
    click(1043, [this]() { OnFixedSize(1043); });
    click(1047, [this]() { ReadControls(); });

    connect(m_list, &QListWidget::currentRowChanged, this, [this]() { OnListSelection(); });

    // Typing (not the window's own rewriting) drives the edits' rules.
    auto edited = [this](int id, auto action) {
        connect(FindControlAs<QLineEdit>(*m_canvas, id), &QLineEdit::textEdited, this, action);
    };
    edited(1023, [this]() { OnWidthEdited(); });
    edited(1025, [this]() { OnHeightEdited(); });
    edited(1028, [this]() { OnLpiEdited(); });
    for (int id : {1034, 1106, 1107, 1110})
        edited(id, [this]() { ReadControls(); });
    connect(FindControlAs<QComboBox>(*m_canvas, 1111), &QComboBox::currentIndexChanged, this,
            [this]() { WriteControls(); });

    connect(m_preview, &PreviewWidget::leftPressed, this, &MainWindow::OnPreviewPress);
    connect(m_preview, &PreviewWidget::pointerMoved, this, &MainWindow::OnPreviewMove);
    connect(m_preview, &PreviewWidget::leftReleased, this, &MainWindow::OnPreviewRelease);
    connect(m_preview, &PreviewWidget::leftDoubleClicked, this, [this]() { OpenViewer(); });
    connect(m_preview, &PreviewWidget::rightPressed, this, [this]() {
        if (m_viewMode != 0 || m_project.mode > kModeZone)
            return;
        SelectNext();
        RedrawPreview(m_currentView);
    });
}

void MainWindow::OnButton(int id, void (MainWindow::*handler)()) {
    if (auto* button = FindControlAs<QAbstractButton>(*m_canvas, id)) {
        connect(button, &QAbstractButton::clicked, this, handler);
    }
}

// The list shows one entry per view, in view order; the selection is the
// current view.
void MainWindow::SelectEntry(int row) {
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(row);
    m_currentView = m_list->currentRow();
}

void MainWindow::FollowProjectViews() {
    bool same = m_list->count() == m_project.viewCount;
    for (int i = 0; same && i < m_project.viewCount; ++i)
        same = m_list->item(i)->text().toStdString() == m_project.views[i].shortName;
    if (!same) {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const ViewEntry& view : m_project.views)
            m_list->addItem(QString::fromStdString(view.shortName));
        m_boundView = -1;
    }
    // The current view stays where it was when it still names a view.
    const int current = m_currentView >= 0 && m_currentView < m_project.viewCount
                            ? m_currentView
                            : m_project.viewCount - 1;
    SelectEntry(current);
}

void MainWindow::AppendListEntry(const std::string& text) {
    m_list->addItem(QString::fromStdString(text));
    SelectEntry(m_list->count() - 1);
}

void MainWindow::OnAddViews() {
    if (m_project.mode != kModeLoading)
        return;
    const std::vector<std::string> paths = CurrentDesktop().OpenFiles(this, kImageFilter, "", true);
    for (const std::string& path : paths) {
        repaint();
        const std::string shortName = ShortNameOf(path);
        if (m_project.AddView(path, shortName) != 0)
            continue;  // AddView told the user
        AppendListEntry(shortName);
        RedrawPreview(m_currentView);
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnRemoveView() {
    const int selected = m_list->currentRow();
    if (m_project.mode != kModeLoading || selected < 0)
        return;
    m_project.RemoveView(selected);
    {
        const QSignalBlocker quiet(m_list);
        delete m_list->takeItem(selected);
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

void MainWindow::ClearViews() {
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
    }
    m_project.ResetProject(m_project.previewWidth, m_project.previewHeight);
    m_modeText = ModeName(kModeLoading);
    FindControlAs<QLabel>(*m_canvas, 1041)->setText(QString::fromStdString(m_modeText));
    m_currentView = -1;
    m_boundView = -1;
}

void MainWindow::OnMoveLater() {
    if (m_project.mode != kModeLoading || m_currentView < 0 ||
        m_currentView >= m_project.viewCount - 1)
        return;
    const int from = m_currentView;
    m_project.SwapViews(from, from + 1);
    {
        const QSignalBlocker quiet(m_list);
        QListWidgetItem* item = m_list->takeItem(from);
        m_list->insertItem(from + 1, item);
    }
    SelectEntry(from + 1);
    WriteControls();
    RedrawPreview(m_currentView);
}

void MainWindow::OnMoveEarlier() {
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
    WebcamOff();
    m_currentView = m_list->currentRow();
    RedrawPreview(m_currentView);
}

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
        SelectEntry(row <= 0 ? count - 1 : row - 1);
    }
    RedrawPreview(m_currentView);
}

void MainWindow::OnShift(int dx, int dy) {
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
    m_viewer->Open(m_currentView);
}

}  // namespace pelorin
