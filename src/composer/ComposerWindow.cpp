// The composer window: building it from its layout, its initialisation, the
// field exchange, the sliders, the view modes, colours and camera settings,
// keys, painting and the view's mouse events.
#include "ComposerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "ColourSwatch.h"
#include "ComposerView.h"
#include "DialogBuilder.h"
#include "DialogLayout.h"
#include "FieldExchange.h"
#include "UserMessages.h"
#include "WebcamPanel.h"
#include "WebcamPreviewWidget.h"

namespace pelorin {

const std::array<const char*, ComposerWindow::kFontCount> ComposerWindow::kFonts = {
    "Arial",       "Batang",  "Book Antiqua",     "Century", "Century Gothica", "Comic Sans MS",
    "Courier New", "Georgia", "Haettenschweiler", "Impact",  "Lydian Csv BT"};

ComposerWindow::ComposerWindow(QWidget* parent, PrintProject& project)
    : QDialog(parent), m_project(project) {
    BuildControls();
    Initialise();
    ConnectControls();
    // A slider acts on its position from the start: ground size and count,
    // travel scale and the others take theirs now.
    for (int id : {1060, 1078, 1083, 1090, 1102, 1103, 1107})
        OnSlider(id, FindControlAs<QSlider>(*this, id)->value());
}

ComposerWindow::~ComposerWindow() = default;

QWidget* ComposerWindow::Control(int id) const {
    return FindControl(*m_canvas, id);
}

void ComposerWindow::BuildControls() {
    DialogLayout layout;
    std::string error;
    if (!LoadDialogLayout(156, layout, error))
        qFatal("%s", error.c_str());
    m_canvas = this;
    BuildDialog(layout, *this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = FindControlAs<QListWidget>(*this, 1059);
    FitButtonPictures(*this);
    // The depth buttons are too small for words: arrows say it.
    FindControlAs<QPushButton>(*this, 1111)->setText(QStringLiteral("▲"));
    FindControlAs<QPushButton>(*this, 1112)->setText(QStringLiteral("▼"));
    for (int id : {1111, 1112}) {
        QFont f = Control(id)->font();
        f.setPixelSize(7);
        Control(id)->setFont(f);
    }
    const struct {
        int id;
        const char* tip;
    } tips[] = {{1064, "Undo"},          {1065, "Rotate"},
                {1092, "Mirror"},        {1111, "Text depth +5"},
                {1112, "Text depth -5"}, {1072, "Add text"},
                {1104, "Ground"},        {1074, "Ground image"},
                {1058, "Pen colour"},    {1095, "Background colour"}};
    for (const auto& t : tips)
        Control(t.id)->setToolTip(QString::fromUtf8(t.tip));
    // Camera height: the top of the slider is its lowest position.
    FindControlAs<QSlider>(*this, 1083)->setInvertedAppearance(true);
    FitTexts(*this);
}

void ComposerWindow::Initialise() {
    // The view covers control 1057.
    QWidget* frame = Control(1057);
    m_view = new ComposerView(m_layers, this);
    m_view->setObjectName(QStringLiteral("composer_view"));
    m_view->setGeometry(frame->geometry());
    m_view->installEventFilter(this);
    m_viewWidth = m_view->width();
    m_viewHeight = m_view->height();

    m_penSwatch = new ColourSwatch(this);
    m_backgroundSwatch = new ColourSwatch(this);
    m_penPreview = new ColourSwatch(this);
    m_penSwatch->Bind(Control(1058));
    m_backgroundSwatch->Bind(Control(1095));
    m_penPreview->Bind(Control(1091));

    m_viewMode = VIEW_IMAGE;
    m_tools = ToolState{};
    m_leftDown = m_rightDown = false;
    m_cameraChoice = 0;
    m_backgroundSwatch->SetColour(Qt::white);
    m_penPreview->SetColour(Qt::white);
    m_penSwatch->SetColour(Qt::black);
    m_penPreview->SetPenColour(Qt::black);
    m_penSwatch->Draw();
    m_backgroundSwatch->Draw();
    WriteControls();

    m_view->Port().SetViewMode(VIEW_IMAGE);
    m_view->Port().BuildFont(kFonts[0], 30);

    for (int id : {1096, 1097, 1078, 1083, 1090}) {
        auto* slider = FindControlAs<QSlider>(*this, id);
        slider->setValue(50);
    }
    m_view->Port().SetPreviewPosition(50);
    m_view->Port().SetCameraHeight(50);
    m_penPreview->SetPenSize(50);

    auto* combo = FindControlAs<QComboBox>(*this, 1073);
    for (const char* face : kFonts)
        combo->addItem(QString::fromUtf8(face));
    combo->setCurrentIndex(0);
    ReadControls();

    m_imageCount = 10;
    m_viewAngle = 10.0f;
    m_sequenceMode = false;
    m_view->Port().SetViewAngle(m_viewAngle);
    m_view->Port().SetCameraMode(true);
    WriteControls();

    m_view->Tools().ClearSelection();
    m_view->Port().UploadSelectionMask();
    m_view->Port().SetFontStyle(m_bold, m_italic, m_underline);
    m_shownFrame = 0;
    m_selectedLayer = -1;
    Render();
}

bool ComposerWindow::Exchange(FieldExchange& fx) {
    int ground = m_groundEnabled ? 1 : 0, local = m_localSelection ? 1 : 0;
    int bold = m_bold, italic = m_italic, underline = m_underline;
    fx.Int(1076, m_imageCount);
    fx.Float(1077, m_viewAngle);
    fx.Radio(1099, m_cameraChoice);
    fx.Check(1104, ground);
    fx.Slider(1060, m_toleranceSetting);
    fx.Check(1087, local);
    fx.ComboText(1073, m_fontName);
    fx.Check(1113, bold);
    fx.Check(1114, italic);
    fx.Check(1115, underline);
    if (fx.Reading()) {
        m_groundEnabled = ground != 0;
        m_localSelection = local != 0;
        m_bold = bold != 0, m_italic = italic != 0, m_underline = underline != 0;
    }
    return fx.Ok();
}

void ComposerWindow::WriteControls() {
    m_exchanging = true;
    FieldExchange fx(*this, FieldExchange::Direction::ToControls);
    Exchange(fx);
    m_exchanging = false;
}

void ComposerWindow::ReadControls() {
    FieldExchange fx(*this, FieldExchange::Direction::FromControls);
    Exchange(fx);
}

void ComposerWindow::Render() {
    m_view->Render();
}

void ComposerWindow::ConnectControls() {
    auto button = [this](int id, auto action) {
        connect(FindControlAs<QAbstractButton>(*this, id), &QAbstractButton::clicked, this, action);
    };
    button(1068, [this] { OnAddLayers(); });
    button(1069, [this] { OnRemoveLayer(); });
    button(1088, [this] { OnRemoveAll(); });
    button(1100, [this] { OnReloadLayer(); });
    button(1098, [this] { OnSaveLayer(); });
    button(1108, [this] { OnCloneLayer(); });
    button(1061, [this] { OnViewMode(VIEW_IMAGE); });
    button(1062, [this] { OnViewMode(VIEW_2D); });
    button(1063, [this] { OnViewMode(VIEW_3D); });
    button(1067, [this] { m_tools.Choose(TOOL_PICK); });
    button(1089, [this] { m_tools.Choose(TOOL_PEN); });
    button(1066, [this] { m_tools.Choose(TOOL_ERASER); });
    button(1080, [this] { OnPaintSelection(); });
    button(1082, [this] { OnRemoveSelection(); });
    button(1079, [this] { OnInvertSelection(); });
    button(1064, [this] { OnUndo(); });
    button(1065, [this] { OnRotateLayer(); });
    button(1092, [this] { OnMirrorLayer(); });
    button(1087, [this] { OnLocal(); });
    button(1072, [this] { OnAddText(); });
    button(1113, [this] { OnFontStyle(); });
    button(1114, [this] { OnFontStyle(); });
    button(1115, [this] { OnFontStyle(); });
    button(1111, [this] {
        m_view->Port().ChangeTextDepth(5);
        Render();
    });
    button(1112, [this] {
        m_view->Port().ChangeTextDepth(-5);
        Render();
    });
    button(1104, [this] { OnGroundCheck(); });
    button(1074, [this] { OnGroundImage(); });
    button(1093, [this] { OnLoadScene(); });
    button(1094, [this] { OnSaveScene(); });
    button(1099, [this] { OnCameraChoice(0); });
    button(1101, [this] { OnCameraChoice(1); });
    button(1070, [this] { OnWebcamShow(); });
    button(1071, [this] { OnWebcamGrab(); });
    button(1081, [this] { OnCalculate(); });
    button(1105, [this] { OnOk(); });

    for (int id : {1060, 1078, 1083, 1090, 1096, 1097, 1106, 1102, 1103, 1107}) {
        auto* slider = FindControlAs<QSlider>(*this, id);
        connect(slider, &QSlider::valueChanged, this,
                [this, id](int position) { OnSlider(id, position); });
    }
    // Releasing the tolerance slider renders once more.
    connect(FindControlAs<QSlider>(*this, 1060), &QSlider::sliderReleased, this,
            [this] { Render(); });

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnListDoubleClick(); });
    connect(FindControlAs<QComboBox>(*this, 1073), &QComboBox::activated, this,
            [this] { OnFontFace(); });
    connect(FindControlAs<QLineEdit>(*this, 1077), &QLineEdit::textChanged, this,
            [this] { OnAngleEdited(); });
    connect(FindControlAs<QLineEdit>(*this, 1076), &QLineEdit::textChanged, this,
            [this] { OnCountEdited(); });
    connect(m_penSwatch, &ColourSwatch::clicked, this, [this] { OnPenSwatch(); });
    connect(m_backgroundSwatch, &ColourSwatch::clicked, this, [this] { OnBackgroundSwatch(); });
}

// --- sliders ---

void ComposerWindow::OnSlider(int id, int position) {
    switch (id) {
        case 1060:
            m_toleranceSetting = position;
            ApplyTolerance();
            Render();
            break;
        case 1078:
            OnPreviewSlider(position);
            break;
        case 1083:
            m_view->Port().SetCameraHeight(position);
            Render();
            break;
        case 1090:
            m_penPreview->SetPenSize(position);
            break;
        case 1096:
            if (m_selectedLayer >= 0 && m_view->Tools().SetContrast(m_selectedLayer, position)) {
                m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case 1097:
            if (m_selectedLayer >= 0 && m_view->Tools().SetBrightness(m_selectedLayer, position)) {
                m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case 1106:
            if (m_selectedLayer >= 0) {
                if (m_view->Tools().SetTransparency(m_selectedLayer, position))
                    m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case 1102:
            m_view->Port().groundSize = GroundSizeFromSlider(position);
            Render();
            break;
        case 1103:
            m_view->Port().groundCount = GroundCountFromSlider(position);
            Render();
            break;
        case 1107:
            m_view->Port().SetTravelScale(position);
            Render();
            break;
    }
}

// The tolerance of the setting on the selected layer, and its selection again.
void ComposerWindow::ApplyTolerance() {
    const int t = ToleranceFromSetting(m_toleranceSetting);
    m_view->Tools().SetSelectionTolerance(t, t, t, m_selectedLayer);
    if (m_view->Tools().SelectByColour(m_selectedLayer))
        m_view->Port().UploadSelectionMask();
}

void ComposerWindow::OnPreviewSlider(int position) {
    const PreviewStop stop = PreviewStopForSlider(position, m_sequenceMode, m_imageCount);
    if (stop.frame >= 0 && stop.frame != m_shownFrame) {
        SetSequenceFrame(stop.frame);
        Render();
        m_shownFrame = stop.frame;
    }
    m_view->Port().SetPreviewPosition(stop.position);
    Render();
}

void ComposerWindow::SetSequenceFrame(int frame) {
    for (int index : m_layers.SetSequenceFrame(frame))
        m_view->Port().UploadLayerTexture(index);
}

// --- view modes, colours, camera ---

void ComposerWindow::OnViewMode(int mode) {
    m_viewMode = mode;
    m_view->Port().SetViewMode(mode);
    Render();
}

void ComposerWindow::OnPenSwatch() {
    if (!m_penSwatch->ChooseColour())
        return;
    m_penPreview->SetPenColour(m_penSwatch->GetColour());
    m_penPreview->DrawWithPen();
}

void ComposerWindow::OnBackgroundSwatch() {
    if (!m_backgroundSwatch->ChooseColour())
        return;
    const QColor background = m_backgroundSwatch->GetColour();
    m_view->Port().SetBackgroundColour(background.red(), background.green(), background.blue());
    m_penPreview->SetColour(m_backgroundSwatch->GetColour());
    m_penSwatch->Draw();
    m_penPreview->DrawWithPen();
}

void ComposerWindow::OnCameraChoice(int choice) {
    ReadControls();
    m_cameraChoice = choice;
    m_view->Port().SetCameraMode(choice == 0);
    WriteControls();
    Render();
}

void ComposerWindow::OnAngleEdited() {
    if (m_exchanging)
        return;
    const std::string text = FindControlAs<QLineEdit>(*this, 1077)->text().toStdString();
    float angle = 0.0f;
    m_viewAngle = FieldExchange::ParseFloat(text, angle) ? angle : 0.0f;
    m_view->Port().SetViewAngle(m_viewAngle);
    Render();
}

void ComposerWindow::OnCountEdited() {
    if (m_exchanging)
        return;
    const std::string text = FindControlAs<QLineEdit>(*this, 1076)->text().toStdString();
    int count = 0;
    m_imageCount = FieldExchange::ParseInt(text, count) && count >= 0 ? count : 0;
}

// --- keys, painting, the view's events ---

void ComposerWindow::keyPressEvent(QKeyEvent* event) {
    // Enter does not end the composer: only "OK" hands the views over.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ComposerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            MouseMove(p.x(), p.y());
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            if (e->button() == Qt::LeftButton)
                LeftDown(p.x(), p.y());
            else if (e->button() == Qt::RightButton)
                RightDown();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                LeftUp();
            else if (e->button() == Qt::RightButton)
                RightUp();
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            if (e->button() == Qt::LeftButton)
                LeftDoubleClick(p.x(), p.y());
            else if (e->button() == Qt::RightButton)
                RightDoubleClick();
            return true;
        }
        case QEvent::Wheel:
            Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace pelorin
