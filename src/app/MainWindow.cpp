#include "MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <utility>
#include <vector>

#include "AboutDialog.h"
#include "AppResources.h"
#include "BusyRun.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "FieldExchange.h"
#include "FullScreenViewer.h"
#include "MainWindowControls.h"
#include "PreviewWidget.h"
#include "UserMessages.h"
#include "WebcamPanel.h"

namespace pelorin {

namespace {

// The core's messages as message boxes over the window the user works in:
// the active modal dialog or window, else this main window, never a box of
// its own somewhere else on the screen.
class WindowMessageSink : public MessageSink {
  public:
    explicit WindowMessageSink(QWidget& mainWindow)
        : m_mainWindow(mainWindow), m_previous(SetMessageSink(this)) {}
    ~WindowMessageSink() override { SetMessageSink(m_previous); }
    WindowMessageSink(const WindowMessageSink&) = delete;
    WindowMessageSink& operator=(const WindowMessageSink&) = delete;

    void ShowMessage(const std::string& text) override {
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        if (!owner)
            owner = &m_mainWindow;
        CurrentDesktop().Message(owner, text);
    }

  private:
    QWidget& m_mainWindow;
    MessageSink* m_previous;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QDialog(parent) {
    m_messages = std::make_unique<WindowMessageSink>(*this);
    BuildControls();
    setWindowIcon(AppIcon());
    SetButtonPictures();
    m_startPicture = StartPicture();
    m_modeText = ModeName(kModeLoading);
    // The print size is held fixed both ways until the user frees one side.
    m_settings.fixedWidth = true;
    m_settings.fixedHeight = true;
    m_project.ResetProject(m_preview->width(), m_preview->height());
    if (auto* dpi = FindControlAs<QComboBox>(*m_canvas, main_ctl::kPrinterDpi)) {
        dpi->setCurrentIndex(dpi->count() - 1);
    }
    m_settings.marginMm = 5.0f;
    WriteControls();
    m_viewer = std::make_unique<FullScreenViewer>(m_project, this);
    ConnectWebcam();
    ConnectControls();
    RedrawPreview(-1);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::Control(int id) const {
    return FindControl(*m_canvas, id);
}

void MainWindow::BuildControls() {
    DialogLayout layout;
    std::string error;
    if (!LoadDialogLayout(main_ctl::kLayout, layout, error)) {
        // The layout is compiled in; missing, the program is broken beyond use.
        qFatal("%s", error.c_str());
    }
    // The controls sit on a canvas in a scroll area: on a screen smaller than
    // the window the window shrinks to the screen and scrolls.
    m_canvas = new QWidget;
    BuildDialog(layout, *m_canvas);
    setWindowTitle(QString::fromUtf8(layout.caption.c_str()));
    setFont(m_canvas->font());
    setPalette(m_canvas->palette());
    setAutoFillBackground(true);

    // The preview frame becomes the drawing surface, at the frame's place.
    QWidget* frame = FindControl(*m_canvas, main_ctl::kPreviewFrame);
    m_preview = new PreviewWidget(m_canvas);
    m_preview->setObjectName(QStringLiteral("ctl_1002"));
    m_preview->move(frame->geometry().topLeft());
    delete frame;

    m_list = FindControlAs<QListWidget>(*m_canvas, main_ctl::kViewList);
    // The current view stays marked while another control has the focus.
    QPalette listColours = m_list->palette();
    listColours.setColor(QPalette::Inactive, QPalette::Highlight,
                         listColours.color(QPalette::Active, QPalette::Highlight));
    listColours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         listColours.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(listColours);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    const QSize full = m_canvas->size();
    QSize size = full;
    QPoint corner(0, 0);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        corner = avail.topLeft();
        size = size.boundedTo(avail.size());
    }
    m_scroll->resize(size);
    // A window of fixed size with a minimize box (and no maximize box: there
    // is nothing more to show).
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size);
    move(corner);
}

void MainWindow::SetButtonPictures() {
    // main_ctl::kSaveProject is a text button that carries its picture beside the text.
    if (auto* save = FindControlAs<QPushButton>(*m_canvas, main_ctl::kSaveProject)) {
        save->setIcon(ButtonPicture("IDB_SAVE_PROJECT"));
    }
    FitButtonPictures(*m_canvas);
    FitTexts(*m_canvas);
}

// --- field exchange ---

bool MainWindow::Exchange(FieldExchange& fx) {
    int fixedWidth = m_settings.fixedWidth ? 1 : 0;
    int fixedHeight = m_settings.fixedHeight ? 1 : 0;
    fx.Float(main_ctl::kLpi, m_settings.lpi, 0.0f, 200.0f);
    fx.Float(main_ctl::kPrintWidth, m_settings.printWidthCm, 0.0f, 1000.0f);
    fx.Float(main_ctl::kPrintHeight, m_settings.printHeightCm, 0.0f, 10000.0f);
    fx.Check(main_ctl::kFixedWidth, fixedWidth);
    fx.Check(main_ctl::kFixedHeight, fixedHeight);
    fx.Text(main_ctl::kModeText, m_modeText);
    fx.Radio(main_ctl::kRadio3D, m_flipRadio);
    fx.Check(main_ctl::kAlignmentBar, m_alignmentBar);
    fx.Int(main_ctl::kRepeatWidth, m_repeatWidth);
    fx.Int(main_ctl::kRepeatHeight, m_repeatHeight);
    fx.Int(main_ctl::kRepeatCount, m_repeatCount);
    fx.Float(main_ctl::kMargin, m_settings.marginMm);
    if (fx.Reading()) {
        m_settings.fixedWidth = fixedWidth != 0;
        m_settings.fixedHeight = fixedHeight != 0;
    }
    return fx.Ok();
}

void MainWindow::WriteControls() {
    // A field still being typed into keeps its text: it is taken (or
    // refused) when the user is done with it, never rewritten under the keys.
    std::vector<std::pair<QLineEdit*, QString>> typing;
    for (QLineEdit* edit : m_canvas->findChildren<QLineEdit*>()) {
        if (edit->isModified())
            typing.emplace_back(edit, edit->text());
    }
    FieldExchange fx(*m_canvas, FieldExchange::Direction::ToControls);
    Exchange(fx);
    for (auto& [edit, text] : typing) {
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        edit->setCursorPosition(cursor);
        edit->setModified(true);
    }
    ShowFieldStates();
}

bool MainWindow::ReadControls() {
    FieldExchange fx(*m_canvas, FieldExchange::Direction::FromControls);
    return Exchange(fx);
}

// --- window events ---

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OpenViewer();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The preview keeps its right click for stepping through the views.
    if (m_preview->geometry().contains(m_canvas->mapFrom(this, event->pos())))
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About Travenor..."), this, &MainWindow::ShowAbout);
    menu.exec(event->globalPos());
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowAbout();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes the typed values (with their checks) but does not
            // end the program: a stray Enter must not lose the project.
            if (FinishTyping())
                ReadControls();
            return;
        case Qt::Key_Escape:
            // Likewise Escape; the window closes by its close box.
            return;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (IsBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MainWindow::ShowAbout() {
    AboutDialog about(this);
    about.exec();
}

}  // namespace pelorin
