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
#include "ComposerControls.h"
#include "ComposerView.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "DialogLayout.h"
#include "FieldExchange.h"
#include "UserMessages.h"
#include "ViewExport.h"
#include "WebcamPanel.h"

namespace pelorin {

// Face names offered in the font list in this order; the first one is the font built at start.
const std::array<const char*, ComposerWindow::kFontCount> ComposerWindow::kFonts = {
    "Arial",       "Batang",  "Book Antiqua",     "Century", "Century Gothica", "Comic Sans MS",
    "Courier New", "Georgia", "Haettenschweiler", "Impact",  "Lydian Csv BT"};

ComposerWindow::ComposerWindow(QWidget* parent, PrintProject& project)
    : QDialog(parent), m_project(project) {
    // Order matters: the controls must exist before Initialise looks them up.
    BuildControls();
    Initialise();
    // Connected after Initialise so that its setValue calls and field writes run no handler. For
    // that reason the sliders below are replayed by hand; contrast, brightness and transparency
    // are left out, because with no layer selected yet they would do nothing.
    ConnectControls();
    // A slider acts on its position from the start: ground size and count,
    // travel scale and the others take theirs now.
    for (int id : {composer_ctl::kTolerance, composer_ctl::kPreviewPosition,
                   composer_ctl::kCameraHeight, composer_ctl::kPenSize, composer_ctl::kGroundSize,
                   composer_ctl::kGroundCount, composer_ctl::kTravelScale})
        OnSlider(id, FindControlAs<QSlider>(*this, id)->value());
}

ComposerWindow::~ComposerWindow() = default;

// Searches m_canvas, which BuildControls sets to the window itself, the same widget that
// FindControlAs is given elsewhere.
QWidget* ComposerWindow::Control(int id) const {
    return FindControl(*m_canvas, id);
}

void ComposerWindow::BuildControls() {
    DialogLayout layout;
    std::string error;
    // The layout is required: if it fails to load, qFatal ends the program with the loader's
    // message.
    if (!LoadDialogLayout(composer_ctl::kLayout, layout, error))
        qFatal("%s", error.c_str());
    m_canvas = this;
    BuildDialog(layout, *this);
    // No help button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = FindControlAs<QListWidget>(*this, composer_ctl::kLayerList);
    FitButtonPictures(*this);
    // The depth buttons are too small for words: arrows say it.
    FindControlAs<QPushButton>(*this, composer_ctl::kTextDepthUp)->setText(QStringLiteral("▲"));
    FindControlAs<QPushButton>(*this, composer_ctl::kTextDepthDown)->setText(QStringLiteral("▼"));
    for (int id : {composer_ctl::kTextDepthUp, composer_ctl::kTextDepthDown}) {
        QFont f = Control(id)->font();
        // A 7-pixel font keeps the arrows inside the small buttons.
        f.setPixelSize(7);
        Control(id)->setFont(f);
    }
    const struct {
        int id;
        const char* tip;
    } tips[] = {{composer_ctl::kUndo, "Undo"},
                {composer_ctl::kRotateLayer, "Rotate"},
                {composer_ctl::kMirrorLayer, "Mirror"},
                {composer_ctl::kTextDepthUp, "Text depth +5"},
                {composer_ctl::kTextDepthDown, "Text depth -5"},
                {composer_ctl::kAddText, "Add text"},
                {composer_ctl::kGround, "Ground"},
                {composer_ctl::kGroundImage, "Ground image"},
                {composer_ctl::kPenColour, "Pen colour"},
                {composer_ctl::kBackgroundColour, "Background colour"}};
    for (const auto& t : tips)
        Control(t.id)->setToolTip(QString::fromUtf8(t.tip));
    // Camera height: the top of the slider is its lowest position.
    FindControlAs<QSlider>(*this, composer_ctl::kCameraHeight)->setInvertedAppearance(true);
    // Runs after every text above is set, so the fitting sees the final labels.
    FitTexts(*this);
}

void ComposerWindow::Initialise() {
    // The view covers the layout's frame.
    QWidget* frame = Control(composer_ctl::kViewFrame);
    // The view is a child of the window placed over the layout's frame; the event filter sends its
    // mouse and wheel events to eventFilter below.
    m_view = new ComposerView(m_layers, this);
    m_view->setObjectName(QStringLiteral("composer_view"));
    m_view->setGeometry(frame->geometry());
    m_view->installEventFilter(this);
    // The view's size is taken once, here. The image area mapping, the plan preview test and the
    // print size all use these values.
    m_viewWidth = m_view->width();
    m_viewHeight = m_view->height();

    m_penSwatch = new ColourSwatch(this);
    m_backgroundSwatch = new ColourSwatch(this);
    m_penPreview = new ColourSwatch(this);
    m_penSwatch->Bind(Control(composer_ctl::kPenColour));
    m_backgroundSwatch->Bind(Control(composer_ctl::kBackgroundColour));
    m_penPreview->Bind(Control(composer_ctl::kPenPreview));

    m_viewMode = VIEW_IMAGE;
    m_tools = ToolState{};
    m_leftDown = m_rightDown = false;
    m_cameraChoice = 0;
    // The pen preview's own colour is the background it is drawn on, white like the background
    // swatch, while its pen colour is black like the pen swatch.
    m_backgroundSwatch->SetColour(Qt::white);
    m_penPreview->SetColour(Qt::white);
    m_penSwatch->SetColour(Qt::black);
    m_penPreview->SetPenColour(Qt::black);
    m_penSwatch->Draw();
    m_backgroundSwatch->Draw();
    WriteControls();

    m_view->Port().SetViewMode(VIEW_IMAGE);
    // Built now, though the widget may have no GL context yet; ComposerView::initializeGL builds
    // the font again from the port's fontFace and textDepth once the context exists.
    m_view->Port().BuildFont(kFonts[0], 30);

    for (int id :
         {composer_ctl::kContrast, composer_ctl::kBrightness, composer_ctl::kPreviewPosition,
          composer_ctl::kCameraHeight, composer_ctl::kPenSize}) {
        auto* slider = FindControlAs<QSlider>(*this, id);
        // These signals are not connected yet, so the port and the pen preview are given the same
        // 50 directly below.
        slider->setValue(50);
    }
    m_view->Port().SetPreviewPosition(50);
    m_view->Port().SetCameraHeight(50);
    m_penPreview->SetPenSize(50);

    auto* combo = FindControlAs<QComboBox>(*this, composer_ctl::kFontFace);
    for (const char* face : kFonts)
        combo->addItem(QString::fromUtf8(face));
    combo->setCurrentIndex(0);
    // Takes the control values back, among them the first face name into m_fontName.
    ReadControls();

    m_imageCount = 10;
    m_viewAngle = 10.0f;
    m_sequenceMode = false;
    m_view->Port().SetViewAngle(m_viewAngle);
    m_view->Port().SetCameraMode(true);
    // Puts the count of 10 and the angle of 10 degrees into their fields.
    WriteControls();

    // Starts with an empty selection, uploaded so the view shows none.
    m_view->Tools().ClearSelection();
    m_view->Port().UploadSelectionMask();
    m_view->Port().SetFontStyle(m_bold, m_italic, m_underline);
    m_shownFrame = 0;
    // No layer is selected, so every layer tool returns early until the list chooses one.
    m_selectedLayer = -1;
    SetPrintSize(m_printWidthCm, m_printHeightCm);  // the views' size, shown
    Render();
    // The fresh scene becomes the kept one, so closing the window at once asks nothing.
    MarkSceneKept();
}

bool ComposerWindow::Exchange(FieldExchange& fx) {
    // Check boxes exchange ints, so the bool members go through locals and are stored back only
    // when reading.
    int ground = m_groundEnabled ? 1 : 0, local = m_localSelection ? 1 : 0;
    int bold = m_bold, italic = m_italic, underline = m_underline;
    // The rendering fields are taken as they are typed (OnCountEdited, ...),
    // and only when they hold an acceptable value.
    if (!fx.Reading()) {
        // The size is shown the way FormatViewSize writes it, for example "1654 x 1310", which
        // ParseViewSize reads back.
        std::string size = FormatViewSize(m_renderSize);
        fx.Int(composer_ctl::kImageCount, m_imageCount);
        fx.Float(composer_ctl::kViewAngle, m_viewAngle);
        fx.Text(composer_ctl::kViewSize, size);
    }
    fx.Radio(composer_ctl::kCameraFixedPoint, m_cameraChoice);
    fx.Check(composer_ctl::kGround, ground);
    fx.Slider(composer_ctl::kTolerance, m_toleranceSetting);
    fx.Check(composer_ctl::kLocalSelection, local);
    fx.ComboText(composer_ctl::kFontFace, m_fontName);
    fx.Check(composer_ctl::kBold, bold);
    fx.Check(composer_ctl::kItalic, italic);
    fx.Check(composer_ctl::kUnderline, underline);
    if (fx.Reading()) {
        m_groundEnabled = ground != 0;
        m_localSelection = local != 0;
        m_bold = bold != 0, m_italic = italic != 0, m_underline = underline != 0;
    }
    return fx.Ok();
}

void ComposerWindow::WriteControls() {
    // Set around the exchange so the edit handlers return early for any text change it causes.
    m_exchanging = true;
    FieldExchange fx(*this, FieldExchange::Direction::ToControls);
    Exchange(fx);
    m_exchanging = false;
}

void ComposerWindow::ReadControls() {
    // No flag is needed when reading, since the exchange reads the controls rather than writing
    // them.
    FieldExchange fx(*this, FieldExchange::Direction::FromControls);
    Exchange(fx);
}

void ComposerWindow::Render() {
    m_view->Render();
    // Every action ends here: the tool buttons follow whatever changed the tool.
    ShowActiveTool();
}

void ComposerWindow::ChooseTool(int tool) {
    // Pressing the button of the current tool ends that tool, because Toggle gives TOOL_NONE in
    // that case.
    m_tools.Toggle(tool);
    ShowActiveTool();
}

void ComposerWindow::ShowActiveTool() {
    const struct {
        int id;
        int tool;
    } buttons[] = {{composer_ctl::kPick, TOOL_PICK},
                   {composer_ctl::kPen, TOOL_PEN},
                   {composer_ctl::kEraser, TOOL_ERASER}};
    for (const auto& b : buttons) {
        auto* button = FindControlAs<QAbstractButton>(*this, b.id);
        // Made checkable each time so setChecked takes effect. During a right-button pan the
        // remembered tool stays pressed; with the tolerance tool or no tool, no button is pressed.
        button->setCheckable(true);
        button->setChecked(m_tools.ShownTool() == b.tool);
    }
}

void ComposerWindow::ConnectControls() {
    // Connects a button's clicked signal to an action; each action below is a small lambda on this
    // window.
    auto button = [this](int id, auto action) {
        connect(FindControlAs<QAbstractButton>(*this, id), &QAbstractButton::clicked, this, action);
    };
    button(composer_ctl::kAddLayers, [this] { OnAddLayers(); });
    button(composer_ctl::kRemoveLayer, [this] { OnRemoveLayer(); });
    button(composer_ctl::kRemoveAllLayers, [this] { OnRemoveAll(); });
    button(composer_ctl::kReloadLayer, [this] { OnReloadLayer(); });
    button(composer_ctl::kSaveLayer, [this] { OnSaveLayer(); });
    button(composer_ctl::kCloneLayer, [this] { OnCloneLayer(); });
    button(composer_ctl::kImageView, [this] { OnViewMode(VIEW_IMAGE); });
    button(composer_ctl::kPlanView, [this] { OnViewMode(VIEW_2D); });
    button(composer_ctl::kCameraView, [this] { OnViewMode(VIEW_3D); });
    button(composer_ctl::kPick, [this] { ChooseTool(TOOL_PICK); });
    button(composer_ctl::kPen, [this] { ChooseTool(TOOL_PEN); });
    button(composer_ctl::kEraser, [this] { ChooseTool(TOOL_ERASER); });
    button(composer_ctl::kPaintSelection, [this] { OnPaintSelection(); });
    button(composer_ctl::kRemoveSelection, [this] { OnRemoveSelection(); });
    button(composer_ctl::kInvertSelection, [this] { OnInvertSelection(); });
    button(composer_ctl::kUndo, [this] { OnUndo(); });
    button(composer_ctl::kRotateLayer, [this] { OnRotateLayer(); });
    button(composer_ctl::kMirrorLayer, [this] { OnMirrorLayer(); });
    button(composer_ctl::kLocalSelection, [this] { OnLocal(); });
    button(composer_ctl::kAddText, [this] { OnAddText(); });
    button(composer_ctl::kBold, [this] { OnFontStyle(); });
    button(composer_ctl::kItalic, [this] { OnFontStyle(); });
    button(composer_ctl::kUnderline, [this] { OnFontStyle(); });
    button(composer_ctl::kTextDepthUp, [this] {
        m_view->Port().ChangeTextDepth(5);
        Render();
    });
    button(composer_ctl::kTextDepthDown, [this] {
        m_view->Port().ChangeTextDepth(-5);
        Render();
    });
    button(composer_ctl::kGround, [this] { OnGroundCheck(); });
    button(composer_ctl::kGroundImage, [this] { OnGroundImage(); });
    button(composer_ctl::kLoadScene, [this] { OnLoadScene(); });
    button(composer_ctl::kSaveScene, [this] { OnSaveScene(); });
    button(composer_ctl::kCameraFixedPoint, [this] { OnCameraChoice(0); });
    button(composer_ctl::kCameraNatural, [this] { OnCameraChoice(1); });
    ConnectWebcam();
    button(composer_ctl::kCalculate, [this] { OnCalculate(); });
    button(composer_ctl::kOk, [this] { OnOk(); });

    for (int id :
         {composer_ctl::kTolerance, composer_ctl::kPreviewPosition, composer_ctl::kCameraHeight,
          composer_ctl::kPenSize, composer_ctl::kContrast, composer_ctl::kBrightness,
          composer_ctl::kTransparency, composer_ctl::kGroundSize, composer_ctl::kGroundCount,
          composer_ctl::kTravelScale}) {
        auto* slider = FindControlAs<QSlider>(*this, id);
        // The slider's id is captured, so one OnSlider serves all ten sliders.
        connect(slider, &QSlider::valueChanged, this,
                [this, id](int position) { OnSlider(id, position); });
    }
    // Releasing the tolerance slider renders once more.
    connect(FindControlAs<QSlider>(*this, composer_ctl::kTolerance), &QSlider::sliderReleased, this,
            [this] { Render(); });

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnListDoubleClick(); });
    // activated fires only when the user chooses an item, not when code changes the current item.
    connect(FindControlAs<QComboBox>(*this, composer_ctl::kFontFace), &QComboBox::activated, this,
            [this] { OnFontFace(); });
    // textChanged fires on changes made in code as well as on typing; the handlers return early
    // while m_exchanging is set.
    connect(FindControlAs<QLineEdit>(*this, composer_ctl::kViewAngle), &QLineEdit::textChanged,
            this, [this] { OnAngleEdited(); });
    connect(FindControlAs<QLineEdit>(*this, composer_ctl::kImageCount), &QLineEdit::textChanged,
            this, [this] { OnCountEdited(); });
    connect(FindControlAs<QLineEdit>(*this, composer_ctl::kViewSize), &QLineEdit::textChanged, this,
            [this] { OnSizeEdited(); });
    // Leaving a field checks it and reports a bad value.
    for (int id : {composer_ctl::kImageCount, composer_ctl::kViewAngle, composer_ctl::kViewSize})
        connect(FindControlAs<QLineEdit>(*this, id), &QLineEdit::editingFinished, this,
                [this, id] { CheckRenderField(id); });
    // Clicking a swatch opens its colour choice.
    connect(m_penSwatch, &ColourSwatch::clicked, this, [this] { OnPenSwatch(); });
    connect(m_backgroundSwatch, &ColourSwatch::clicked, this, [this] { OnBackgroundSwatch(); });
}

// --- sliders ---

void ComposerWindow::OnSlider(int id, int position) {
    switch (id) {
        case composer_ctl::kTolerance:
            // The setting (0..100) is stored, then the tolerance goes onto the selection at once.
            m_toleranceSetting = position;
            ApplyTolerance();
            Render();
            break;
        case composer_ctl::kPreviewPosition:
            OnPreviewSlider(position);
            break;
        case composer_ctl::kCameraHeight:
            m_view->Port().SetCameraHeight(position);
            Render();
            break;
        case composer_ctl::kPenSize:
            // No frame is rendered for the pen size.
            m_penPreview->SetPenSize(position);
            break;
        case composer_ctl::kContrast:
            // The tools report whether the layer's texels changed; only then is its texture
            // uploaded and the frame drawn.
            if (m_selectedLayer >= 0 && m_view->Tools().SetContrast(m_selectedLayer, position)) {
                m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case composer_ctl::kBrightness:
            if (m_selectedLayer >= 0 && m_view->Tools().SetBrightness(m_selectedLayer, position)) {
                m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case composer_ctl::kTransparency:
            if (m_selectedLayer >= 0) {
                // Unlike contrast and brightness, the frame is drawn even when no texel changed.
                if (m_view->Tools().SetTransparency(m_selectedLayer, position))
                    m_view->Port().UploadLayerTexture(m_selectedLayer);
                Render();
            }
            break;
        case composer_ctl::kGroundSize:
            // Position 55 gives a ground size of 6 and, on the count slider, 12 tiles.
            m_view->Port().groundSize = GroundSizeFromSlider(position);
            Render();
            break;
        case composer_ctl::kGroundCount:
            m_view->Port().groundCount = GroundCountFromSlider(position);
            Render();
            break;
        case composer_ctl::kTravelScale:
            m_view->Port().SetTravelScale(position);
            Render();
            break;
    }
}

// The tolerance of the setting on the selected layer, and its selection again.
void ComposerWindow::ApplyTolerance() {
    // The setting becomes one tolerance for all three channels: setting 50 gives 128 each.
    const int t = ToleranceFromSetting(m_toleranceSetting);
    m_view->Tools().SetSelectionTolerance(t, t, t, m_selectedLayer);
    // The selected layer index goes as it is, -1 included; the mask is uploaded only when the
    // selection by colour reports a change.
    if (m_view->Tools().SelectByColour(m_selectedLayer))
        m_view->Port().UploadSelectionMask();
}

void ComposerWindow::OnPreviewSlider(int position) {
    const PreviewStop stop = PreviewStopForSlider(position, m_sequenceMode, m_imageCount);
    // Outside sequence mode the frame is -1 and nothing switches. In sequence mode the layers
    // change frame only when the snapped view shows a different one.
    if (stop.frame >= 0 && stop.frame != m_shownFrame) {
        SetSequenceFrame(stop.frame);
        // The new frame is drawn before the camera moves, then drawn once more after it.
        Render();
        // Recorded after the switch, so the next position is compared with the frame now shown.
        m_shownFrame = stop.frame;
    }
    // The snapped position, not the raw slider position, goes to the viewport.
    m_view->Port().SetPreviewPosition(stop.position);
    Render();
}

void ComposerWindow::SetSequenceFrame(int frame) {
    // The layer list returns the indices of the layers it changed, and each of them gets its
    // texture uploaded.
    for (int index : m_layers.SetSequenceFrame(frame))
        m_view->Port().UploadLayerTexture(index);
}

// --- view modes, colours, camera ---

void ComposerWindow::OnViewMode(int mode) {
    // The window keeps its own copy of the mode, which the mouse handlers test, in step with the
    // viewport's.
    m_viewMode = mode;
    m_view->Port().SetViewMode(mode);
    Render();
}

void ComposerWindow::OnPenSwatch() {
    // When ChooseColour reports false, the pen stays as it was.
    if (!m_penSwatch->ChooseColour())
        return;
    // The preview shows the pen in its new colour.
    m_penPreview->SetPenColour(m_penSwatch->GetColour());
    m_penPreview->DrawWithPen();
}

void ComposerWindow::OnBackgroundSwatch() {
    if (!m_backgroundSwatch->ChooseColour())
        return;
    ApplyBackgroundColour(m_backgroundSwatch->GetColour());
}

void ComposerWindow::ApplyBackgroundColour(const QColor& background) {
    m_backgroundSwatch->SetColour(background);
    m_view->Port().SetBackgroundColour(background.red(), background.green(), background.blue());
    // The pen preview is drawn on the same background colour as the view.
    m_penPreview->SetColour(background);
    m_penSwatch->Draw();
    m_penPreview->DrawWithPen();
}

void ComposerWindow::OnCameraChoice(int choice) {
    // Controls are read first, so the WriteControls below puts back what the user had set rather
    // than older values.
    ReadControls();
    m_cameraChoice = choice;
    // Choice 0, from the fixed-point button, sets the camera mode to true; choice 1, from the
    // natural button, sets it to false.
    m_view->Port().SetCameraMode(choice == 0);
    WriteControls();
    Render();
}

namespace {

std::string FieldText(QWidget& window, int id) {
    // Blanks around the text are dropped before parsing.
    return FindControlAs<QLineEdit>(window, id)->text().trimmed().toStdString();
}

// count is written only for a whole number from 1 to 1000, so a bad text leaves the setting as it
// was.
bool ParseViewCount(const std::string& text, int& count) {
    int value = 0;
    if (!FieldExchange::ParseInt(text, value) || value < kMinViewCount || value > kMaxViewCount)
        return false;
    count = value;
    return true;
}

bool ParseViewAngle(const std::string& text, float& angle) {
    float value = 0.0f;
    // Written as negated comparisons so that a NaN, for which every comparison is false, is
    // rejected; the range is 0 to 180, both ends included.
    if (!FieldExchange::ParseFloat(text, value) || !(value >= kMinViewAngle) ||
        !(value <= kMaxViewAngle))
        return false;
    angle = value;
    return true;
}

}  // namespace

// While a field holds no acceptable value the setting stays as it was; the
// field says so when the user leaves it or asks for the views.
void ComposerWindow::OnAngleEdited() {
    if (m_exchanging)
        return;
    // m_viewAngle changes only on a valid text; an invalid one leaves the view as it was.
    if (!ParseViewAngle(FieldText(*this, composer_ctl::kViewAngle), m_viewAngle))
        return;
    m_view->Port().SetViewAngle(m_viewAngle);
    Render();
}

void ComposerWindow::OnCountEdited() {
    if (m_exchanging)
        return;
    // The count is kept without a render; the preview slider and the scene header read it.
    ParseViewCount(FieldText(*this, composer_ctl::kImageCount), m_imageCount);
}

void ComposerWindow::OnSizeEdited() {
    if (m_exchanging)
        return;
    // m_renderSize changes only when both sides parse within 16..8192.
    ParseViewSize(FieldText(*this, composer_ctl::kViewSize), m_renderSize);
}

bool ComposerWindow::CheckRenderField(int id) {
    // Entered again while a message is up (the focus change ends the editing once more); those
    // calls report success.
    if (m_checkingFields)
        return true;
    const std::string text = FieldText(*this, id);
    std::string message;
    if (id == composer_ctl::kImageCount) {
        int count = 0;
        // The parse goes into a local, so checking never changes the setting.
        if (!ParseViewCount(text, count))
            message = "Nb images : entrez un nombre entier de " + std::to_string(kMinViewCount) +
                      " à " + std::to_string(kMaxViewCount) + ".";
    } else if (id == composer_ctl::kViewAngle) {
        float angle = 0.0f;
        if (!ParseViewAngle(text, angle))
            message = "Angle de vue : entrez un nombre de degrés de 0 à 180.";
    } else if (id == composer_ctl::kViewSize) {
        PixelSize size;
        if (!ParseViewSize(text, size))
            message = "Taille : entrez la largeur et la hauteur des vues en pixels, de " +
                      std::to_string(kMinViewSide) + " à " + std::to_string(kMaxViewSide) +
                      " chacune (par exemple " + FormatViewSize(m_renderSize) + ").";
    }
    if (message.empty())
        return true;
    // The message takes the focus, which ends the editing again: one message.
    m_checkingFields = true;
    CurrentDesktop().Message(this, message);
    // Puts the last accepted values back into the fields: typing 0 in the count while 10 was
    // accepted shows 10 again, selected, after the message.
    WriteControls();
    auto* field = FindControlAs<QLineEdit>(*this, id);
    field->setFocus();
    field->selectAll();
    m_checkingFields = false;
    return false;
}

bool ComposerWindow::CheckRenderFields() {
    // Stops at the first field with a bad value, so at most one message appears.
    for (int id : {composer_ctl::kImageCount, composer_ctl::kViewAngle, composer_ctl::kViewSize})
        if (!CheckRenderField(id))
            return false;
    return true;
}

void ComposerWindow::SetPrintSize(float widthCm, float heightCm) {
    // A width or height that is not positive keeps the print size as it was; the view size is then
    // worked out again from that print size.
    if (widthCm > 0 && heightCm > 0) {
        m_printWidthCm = widthCm;
        m_printHeightCm = heightCm;
    }
    const ViewPixels size =
        ViewSizeForPrint(m_printWidthCm, m_printHeightCm, m_viewWidth, m_viewHeight, kMaxViewSide);
    // Each side is clamped to 16..8192, so the field shows a size that ParseViewSize would accept.
    m_renderSize = {std::clamp(size.width, kMinViewSide, kMaxViewSide),
                    std::clamp(size.height, kMinViewSide, kMaxViewSide)};
    WriteControls();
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
    // Only the view's events are handled here; every other event goes to QDialog.
    if (watched != m_view)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove: {
            // Positions are rounded to whole view pixels.
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            MouseMove(p.x(), p.y());
            // The view's mouse events are consumed here, so the widget itself never receives them.
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            if (e->button() == Qt::LeftButton)
                LeftDown(p.x(), p.y());
            else if (e->button() == Qt::RightButton)
                RightDown();
            // Presses of other buttons are consumed without any action.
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
            // Only the vertical wheel delta is passed on, and Wheel uses just its sign.
            Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace pelorin
