/*
 * Reads a photograph and its depth map into a scene, keeps a copy shrunk for the preview, and
 * redraws the two outer views as an anaglyph after each change of setting. Exchange moves the
 * settings both ways between members and controls. WriteControls sets m_writing while it fills the
 * controls, so the signals this raises are ignored by every handler, and ReadControls reads the
 * fields back and checks them. LoadScene reads the files only when the paths or the smoothing
 * differ from the last read, and it remembers a refused pair. FollowInvert turns the loaded depth
 * round in place instead of reading it again.
 */
#include "DepthDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <cstdio>

#include "DepthDefaults.h"
#include "DepthPreview.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "DialogLayout.h"
#include "FieldExchange.h"

namespace pelorin {

namespace {

// Pairs of a label and its patterns, each part ended by a bar, as handed to OpenFiles.
const char kPhotoFilter[] =
    "ALL (*.jpg;*.bmp;*.png;*.tif)|*.jpg;*.bmp;*.png;*.tif|Jpeg Files(*.jpg)|*.jpg|"
    "Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|Png files(*.png)|*.png|";
const char kDepthFilter[] =
    "Cartes de profondeur (*.png;*.pgm;*.bmp;*.jpg;*.tif)|*.png;*.pgm;*.bmp;*.jpg;*.tif|"
    "Tous les fichiers (*)|*|";

// Mirrors each level about kMaxLevel so near and far swap places; applying it twice gives the
// field back.
void InvertField(depth::DepthMap& field) {
    for (uint16_t& level : field.levels)
        level = static_cast<uint16_t>(depth::kMaxLevel - level);
}

}  // namespace

DepthDialog::DepthDialog(QWidget* owner, const Print& print) : QDialog(owner), m_print(print) {
    DialogLayout layout;
    std::string error;
    if (!LoadDialogLayout(kLayout, layout, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());  // a build fault, not a user's
        return;
    }
    BuildDialog(layout, *this);
    // The frame becomes the picture of the anaglyph, at the frame's place.
    QWidget* frame = FindControl(*this, kPreview);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("ctl_%1").arg(kPreview));
    m_preview->setGeometry(frame->geometry());
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setAutoFillBackground(true);
    QPalette black = m_preview->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_preview->setPalette(black);
    delete frame;
    // Matches the key field's range in Exchange, since the slider shows the key rounded to a whole
    // number.
    if (auto* slider = FindControlAs<QSlider>(*this, kKeySlider))
        slider->setRange(0, 255);

    // Clamps the project's views into the range the views field accepts, so the first
    // WriteControls shows a valid number.
    m_views = std::clamp(print.views, depth::kMinViews, depth::kMaxViews);
    WriteControls();

    connect(FindControlAs<QPushButton>(*this, kChoosePhoto), &QPushButton::clicked, this,
            [this] { ChooseFile(kPhotoPath); });
    connect(FindControlAs<QPushButton>(*this, kChooseDepth), &QPushButton::clicked, this,
            [this] { ChooseFile(kDepthPath); });
    // Leaving either path field tries the pair; without a retry, LoadScene stays silent about a
    // pair it has already refused.
    for (int id : {kPhotoPath, kDepthPath})
        connect(FindControlAs<QLineEdit>(*this, id), &QLineEdit::editingFinished, this,
                [this] { LoadScene(); });
    connect(FindControlAs<QCheckBox>(*this, kInvert), &QCheckBox::toggled, this,
            [this] { OnInvert(); });
    connect(FindControlAs<QSlider>(*this, kKeySlider), &QSlider::valueChanged, this,
            [this](int position) { OnKeySlider(position); });
    for (int id : {kViews, kParallax, kKey, kSmooth})
        connect(FindControlAs<QLineEdit>(*this, id), &QLineEdit::editingFinished, this,
                [this] { OnSettingsEdited(); });
    // Without a scene this clears the preview.
    RedrawPreview();
}

DepthDialog::~DepthDialog() = default;

// One list of fields serves both directions. The slider is only ever written, from the key: a key
// of 127.6 puts it at 128. Reading takes the key from its text field alone.
bool DepthDialog::Exchange(FieldExchange& fx) {
    fx.Text(kPhotoPath, m_photoPath);
    fx.Text(kDepthPath, m_depthPath);
    fx.Check(kInvert, m_invert);
    fx.Int(kSmooth, m_smooth, 0, depth::kMaxSmoothRadius);
    fx.Int(kViews, m_views, depth::kMinViews, depth::kMaxViews);
    fx.Float(kParallax, m_parallax, 0.0f, 100000.0f);
    fx.Float(kKey, m_key, 0.0f, 255.0f);
    if (!fx.Reading()) {
        int position = static_cast<int>(std::lround(m_key));
        fx.Slider(kKeySlider, position);
    }
    return fx.Ok();
}

void DepthDialog::WriteControls() {
    // The controls set here raise signals such as toggled and valueChanged; while the flag is set,
    // the handlers treat these as not being edits.
    m_writing = true;
    FieldExchange fx(*this, FieldExchange::Direction::ToControls);
    Exchange(fx);
    m_writing = false;
}

bool DepthDialog::ReadControls() {
    FieldExchange fx(*this, FieldExchange::Direction::FromControls);
    return Exchange(fx);
}

bool DepthDialog::SetFiles(const std::string& photo, const std::string& depth) {
    m_photoPath = photo;
    m_depthPath = depth;
    WriteControls();
    // Passes true, so even a pair refused before is read again.
    return LoadScene(true);
}

void DepthDialog::ChooseFile(int pathId) {
    const std::vector<std::string> chosen = CurrentDesktop().OpenFiles(
        this, pathId == kPhotoPath ? kPhotoFilter : kDepthFilter, "", false);
    if (chosen.empty())
        return;
    (pathId == kPhotoPath ? m_photoPath : m_depthPath) = chosen.front();
    WriteControls();
    LoadScene(true);
}

bool DepthDialog::LoadScene(bool retryRefused) {
    // Returns at once while controls are being written, so a signal raised by WriteControls cannot
    // start a read.
    if (m_writing)
        return HasScene();
    std::string photo, depthPath;
    {
        // Only the two paths are read, not every field, so another field that fails to read does
        // not stop the scene from loading.
        FieldExchange fx(*this, FieldExchange::Direction::FromControls);
        fx.Text(kPhotoPath, photo);
        fx.Text(kDepthPath, depthPath);
    }
    if (photo.empty() || depthPath.empty())
        return false;
    // The smoothing counts as part of the pair because it is applied when the scene is read.
    const bool sameFiles =
        photo == m_scenePhoto && depthPath == m_sceneDepth && m_smooth == m_sceneSmooth;
    if (m_scene && sameFiles)
        return true;
    // Leaving a field of a refused pair does not tell the same thing again.
    if (!retryRefused && !m_scene && sameFiles)
        return false;
    // Smoothing read again keeps the settings made for these files.
    const bool newFiles = photo != m_scenePhoto || depthPath != m_sceneDepth || !m_scene;
    // Only a new pair, or the first success after a refusal, resets the key and the parallax
    // below.
    m_photoPath = photo;
    m_depthPath = depthPath;
    auto scene = std::make_unique<depth::DepthScene>();
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded =
        depth::LoadDepthScene(m_photoPath, m_depthPath, m_invert != 0, m_smooth, *scene, error);
    QApplication::restoreOverrideCursor();
    // The old scene is dropped and the tried paths are recorded whatever the outcome, so a refused
    // pair leaves no scene and counts as refused on the next try.
    m_scene.reset();
    m_previewScene.reset();
    m_scenePhoto = m_photoPath;
    m_sceneDepth = m_depthPath;
    m_sceneSmooth = m_smooth;
    if (!loaded) {
        CurrentDesktop().Message(this, error);
        RedrawPreview();
        return false;
    }
    m_scene = std::move(scene);
    // LoadDepthScene was given m_invert, so the new scene already matches the box.
    m_sceneInverted = m_invert != 0;
    // RedrawPreview scales the parallax by m_previewFactor to draw on this smaller copy.
    m_previewScene = std::make_unique<depth::DepthScene>(
        depth::ShrinkDepthScene(*m_scene, static_cast<uint32_t>(m_preview->width()),
                                static_cast<uint32_t>(m_preview->height()), m_previewFactor));
    if (newFiles) {
        // The defaults for this photograph: its centre in the plane of the
        // print, the parallax the lens shows at the print's width.
        m_key = static_cast<float>(depth::CentreKeyDepth(m_scene->field));
        m_parallax = static_cast<float>(depth::DefaultParallax(m_scene->photo.GetWidth(), m_views,
                                                               m_print.lpi, m_print.printWidthCm));
        m_defaultParallax = m_parallax;
    }
    WriteControls();
    RedrawPreview();
    return true;
}

void DepthDialog::OnInvert() {
    if (m_writing)
        return;
    FieldExchange fx(*this, FieldExchange::Direction::FromControls);
    fx.Check(kInvert, m_invert);
    FollowInvert();
    RedrawPreview();
}

// Turns the scene's depth round when the box says otherwise: near and far
// change places, and the plane of the print stays on the same surface.
void DepthDialog::FollowInvert() {
    // Nothing to do without a scene, or when the scene already matches the box.
    if (!m_scene || (m_invert != 0) == m_sceneInverted)
        return;
    InvertField(m_scene->field);
    InvertField(m_previewScene->field);
    m_sceneInverted = m_invert != 0;
    // Mirrors the key on the 0 to 255 scale so it stays on the same surface: a key of 100 becomes
    // 155.
    m_key = 255.0f - m_key;
    WriteControls();
}

void DepthDialog::OnKeySlider(int position) {
    if (m_writing)
        return;
    // The slider counts whole key units, so position 90 gives a key of 90.0.
    m_key = static_cast<float>(position);
    WriteControls();
    RedrawPreview();
}

void DepthDialog::OnSettingsEdited() {
    if (m_writing)
        return;
    // The old number of views is kept so that a change can be seen after the read.
    const int views = m_views;
    // When a field fails to read, nothing further happens.
    if (!ReadControls())
        return;
    FollowInvert();
    // A new smoothing reads the same files again; LoadScene keeps the key and the parallax because
    // the paths are unchanged.
    if (m_scene && m_smooth != m_sceneSmooth)
        LoadScene(true);
    // A parallax still at its proposal follows the number of views.
    if (m_scene && views != m_views && m_parallax == m_defaultParallax) {
        m_parallax = static_cast<float>(depth::DefaultParallax(m_scene->photo.GetWidth(), m_views,
                                                               m_print.lpi, m_print.printWidthCm));
        m_defaultParallax = m_parallax;
    }
    WriteControls();
    RedrawPreview();
}

void DepthDialog::RedrawPreview() {
    // The plan is recorded even when nothing can be drawn, so Plan() returns the settings last
    // applied.
    m_plan = {m_views, m_parallax, m_key};
    if (!m_previewScene || !m_preview) {
        m_picture = QImage();
        if (m_preview)
            m_preview->setPixmap(QPixmap());
        return;
    }
    depth::DepthViewPlan small = m_plan;
    // The parallax is given in full-scene pixels, so it is scaled for the shrunk copy: a factor of
    // 0.25 turns a parallax of 40 into 10.
    small.parallax = m_plan.parallax * m_previewFactor;
    const CImage anaglyph = depth::OuterViewsAnaglyph(*m_previewScene, small);
    // The QImage only wraps the anaglyph's buffer, and that buffer ends with this function; copy()
    // gives the picture its own pixels.
    m_picture = QImage(anaglyph.Data(), static_cast<int>(anaglyph.GetWidth()),
                       static_cast<int>(anaglyph.GetHeight()),
                       static_cast<qsizetype>(anaglyph.GetRowStride()), QImage::Format_BGR888)
                    .copy();
    m_preview->setPixmap(QPixmap::fromImage(m_picture));
}

void DepthDialog::accept() {
    // A path typed without leaving its field is read here along with the rest of the fields.
    if (!ReadControls())
        return;
    // Paths typed without leaving their field are read now; a pair that
    // cannot be read has been told about.
    if (m_photoPath.empty() || m_depthPath.empty()) {
        CurrentDesktop().Message(this, "Choisissez la photo et sa carte de profondeur.");
        return;
    }
    // Passes true so that a pair refused earlier is tried once more on OK.
    if (!LoadScene(true))
        return;
    FollowInvert();
    // Brings PreviewPicture and Plan up to the final settings before the dialog ends.
    RedrawPreview();
    QDialog::accept();
}

}  // namespace pelorin
