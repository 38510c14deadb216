/*
 * A modeless panel showing how a column print looks through a lens at a chosen angle. SetPrint
 * copies the picture into a 24-bit image and builds the ColumnPrint, the LensViewer and the fitted
 * view size from it. Each redraw reads the three fields, has CheckLensSettings judge them, and
 * renders the frame for the slider's angle. The slider spans half the view angle on each side, in
 * tenths of a degree. Playing moves the slider back and forth on a timer, and each move redraws
 * through valueChanged. Export writes a sweep of frames to a GIF, or to WebM when that is
 * available.
 */
#include "LensPreviewPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Desktop.h"
#include "LensSweep.h"

namespace pelorin {

namespace {

// The slider counts tenths of a degree.
constexpr int kSliderSteps = 10;
// A frame every 40 ms while playing: 25 frames a second, the sweep across
// the whole angle and back in about four seconds.
constexpr int kTickMs = 40;
// Fifty ticks of 40 ms take two seconds from one end to the other, so four to cross and come back.
constexpr int kTicksAcross = 50;

QString Number(double value) {
    // Six significant digits, so 62.4 shows as "62.4" and not with trailing zeros.
    return QString::number(value, 'g', 6);
}

// A field's number, with a comma or a point; nullopt when it is not one.
std::optional<double> FieldNumber(const QLineEdit* field) {
    // "62,4" and " 62.4 " both read as 62.4; infinity and NaN count as no number.
    QString text = field->text().trimmed();
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

LensPreviewPanel::LensPreviewPanel(QWidget* parent) : QDialog(parent) {
    setObjectName("lensPreview");
    setWindowTitle("Lentille");
    setModal(false);
    BuildControls();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &LensPreviewPanel::OnTick);
}

LensPreviewPanel::~LensPreviewPanel() = default;

void LensPreviewPanel::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setObjectName("lensView");
    m_view->setFixedSize(kMaxWidth, kMaxHeight);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setStyleSheet("background: black; color: yellow;");
    layout->addWidget(m_view);

    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(new QLabel("Angle", this));
    m_angle = new QSlider(Qt::Horizontal, this);
    m_angle->setObjectName("lensAngle");
    angleRow->addWidget(m_angle, 1);
    m_angleText = new QLabel(this);
    m_angleText->setMinimumWidth(60);
    angleRow->addWidget(m_angleText);
    m_play = new QPushButton("Lecture", this);
    m_play->setObjectName("lensPlay");
    m_play->setCheckable(true);
    // Return in a field takes the field; it must not press a button of the
    // window as a dialog's default button would.
    m_play->setAutoDefault(false);
    angleRow->addWidget(m_play);
    layout->addLayout(angleRow);

    auto* fields = new QGridLayout;
    // Each field takes three grid columns (label, edit and unit), so the field in column 1 starts
    // at grid column 3. Finishing an edit updates the slider's range first, then redraws.
    auto field = [&](int column, const char* label, const char* name, const char* unit) {
        fields->addWidget(new QLabel(label, this), 0, column * 3);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaximumWidth(70);
        fields->addWidget(edit, 0, column * 3 + 1);
        fields->addWidget(new QLabel(unit, this), 0, column * 3 + 2);
        connect(edit, &QLineEdit::editingFinished, this, [this]() {
            UpdateSliderRange();
            Redraw();
        });
        return edit;
    };
    m_trueLpi = field(0, "Pas réel", "lensTrueLpi", "lpi");
    m_viewAngle = field(1, "Angle de vue", "lensViewAngle", "°");
    m_spread = field(2, "Étalement", "lensSpread", "");
    m_viewAngle->setText(Number(kDefaultViewAngleDeg));
    m_spread->setText(Number(kDefaultSpread));
    layout->addLayout(fields);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName("lensStatus");
    bottom->addWidget(m_status, 1);
    m_export = new QPushButton("Exporter", this);
    m_export->setObjectName("lensExport");
    m_export->setAutoDefault(false);
    bottom->addWidget(m_export);
    layout->addLayout(bottom);

    connect(m_angle, &QSlider::valueChanged, this, [this]() { Redraw(); });
    connect(m_play, &QPushButton::toggled, this, [this]() { OnPlay(); });
    connect(m_export, &QPushButton::clicked, this, [this]() { OnExport(); });
}

void LensPreviewPanel::SetPrint(const CStdImage& picture, bool flip, double lpi, double widthCm,
                                double heightCm, double marginMm, int viewCount) {
    m_picture = CImage();
    // Rows are copied only from a 24-bit source; any other depth leaves the picture empty. Copying
    // width times 3 bytes per row leaves out any padding at the row's end.
    if (!m_picture.Alloc(picture.GetWidth(), picture.GetHeight(), 24) || picture.GetBits() != 24) {
        m_picture.Empty();
    } else {
        for (uint32_t y = 0; y < picture.GetHeight(); ++y)
            std::copy_n(picture.Row(y), picture.GetWidth() * size_t{3}, m_picture.Row(y));
    }
    m_print = ColumnPrint(m_picture, flip, lpi, widthCm, heightCm, marginMm, viewCount);
    m_viewer = std::make_unique<LensViewer>(m_print);
    FitViewSize(m_print, kMaxWidth, kMaxHeight, m_width, m_height);
    // The true pitch is reset to the print's lpi only when that lpi changes or the field is empty,
    // so a value typed for the same print survives a new SetPrint.
    if (lpi != m_lpi || m_trueLpi->text().isEmpty())
        m_trueLpi->setText(Number(lpi));
    m_lpi = lpi;
    // The range is set before the redraw, so the redraw draws the angle as clamped to the new
    // range.
    UpdateSliderRange();
    Redraw();
}

double LensPreviewPanel::Angle() const {
    // A slider value of 125 means 12.5 degrees.
    return static_cast<double>(m_angle->value()) / kSliderSteps;
}

void LensPreviewPanel::SetAngle(double degrees) {
    m_angle->setValue(static_cast<int>(std::lround(degrees * kSliderSteps)));
}

bool LensPreviewPanel::Playing() const {
    return m_timer->isActive();
}

bool LensPreviewPanel::ReadFields() {
    const std::optional<double> trueLpi = FieldNumber(m_trueLpi);
    const std::optional<double> viewAngle = FieldNumber(m_viewAngle);
    const std::optional<double> spread = FieldNumber(m_spread);
    LensSettings wanted;
    // A field that does not read is passed as 0, or -1 for the spread, and CheckLensSettings
    // judges it like any other value.
    wanted.trueLpi = trueLpi.value_or(0.0);
    wanted.viewAngleDeg = viewAngle.value_or(0.0);
    wanted.spread = spread.value_or(-1.0);
    const std::string refusal = CheckLensSettings(m_print, wanted);
    // On a refusal the view shows its text and m_settings keeps the last settings accepted.
    if (!refusal.empty()) {
        m_view->setPixmap({});
        m_view->setText(QString::fromStdString(refusal));
        m_image = QImage();
        return false;
    }
    m_settings = wanted;
    return true;
}

void LensPreviewPanel::UpdateSliderRange() {
    if (!ReadFields())
        return;
    // A view angle of 30 degrees gives half = 150, so the range is -150 to 150, that is ±15
    // degrees; floor keeps the range within half the angle.
    const int half = static_cast<int>(std::floor(m_settings.viewAngleDeg / 2.0 * kSliderSteps));
    // The blocker keeps the value's clamping from redrawing here; the callers redraw afterwards.
    const QSignalBlocker quiet(m_angle);
    m_angle->setRange(-half, half);
}

void LensPreviewPanel::Redraw() {
    // The angle's text is updated even when the fields are refused.
    m_angleText->setText(QString("%1°").arg(Angle(), 0, 'f', 1));
    if (!m_viewer || !ReadFields())
        return;
    CImage frame;
    if (!m_viewer->Render(m_settings, Angle(), m_width, m_height, frame)) {
        m_view->setText(QString::fromStdString(m_viewer->Error()));
        return;
    }
    // The QImage only wraps the frame's buffer, and that buffer ends with this function; copy()
    // gives the image its own pixels.
    m_image = QImage(frame.Data(), static_cast<int>(frame.GetWidth()),
                     static_cast<int>(frame.GetHeight()), static_cast<int>(frame.GetRowStride()),
                     QImage::Format_BGR888)
                  .copy();
    m_view->setPixmap(QPixmap::fromImage(m_image));
    const double drift = DriftLenses(m_print, m_settings);
    // Empty when there is no drift; otherwise the size of the drift, with two decimals.
    m_status->setText(
        drift == 0.0
            ? QString()
            : QString("Dérive : %1 lentille d'un bord à l'autre").arg(std::abs(drift), 0, 'f', 2));
}

void LensPreviewPanel::OnPlay() {
    if (m_play->isChecked()) {
        m_play->setText("Pause");
        m_timer->start();
    } else {
        m_play->setText("Lecture");
        m_timer->stop();
    }
}

void LensPreviewPanel::OnTick() {
    // A range of -150 to 150 gives a step of 300 / 50 = 6 tenths per tick; a small range still
    // moves by at least 1.
    const int step = std::max(1, (m_angle->maximum() - m_angle->minimum()) / kTicksAcross);
    int next = m_angle->value() + m_direction * step;
    // Reaching or passing either end clamps the value there and turns the direction round for the
    // next tick.
    if (next >= m_angle->maximum() || next <= m_angle->minimum()) {
        next = std::clamp(next, m_angle->minimum(), m_angle->maximum());
        m_direction = -m_direction;
    }
    // setValue emits valueChanged, which redraws.
    m_angle->setValue(next);
}

void LensPreviewPanel::OnExport() {
    if (!m_viewer || !ReadFields())
        return;
    const std::optional<std::string> path = CurrentDesktop().SaveFile(
        this,
        SweepVideoAvailable() ? "Gif file (*.gif)|*.gif|WebM video (*.webm)|*.webm|"
                              : "Gif file (*.gif)|*.gif|",
        "*.gif");
    if (!path)
        return;
    std::string error;
    // Writes kSweepFrames frames at the fitted view size; a failure is shown to the user.
    if (!WriteSweepFile(*m_viewer, m_settings, kSweepFrames, m_width, m_height, *path, error))
        CurrentDesktop().Message(this, error);
}

}  // namespace pelorin
