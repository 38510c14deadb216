// The composer's layer list and its buttons, text layers, the ground, and
// scene files.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include "ColourSwatch.h"
#include "ComposerControls.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "Desktop.h"
#include "DialogBuilder.h"
#include "PathNames.h"
#include "SceneFile.h"

namespace pelorin {

namespace {

// Filters are "label|pattern|" pairs, each ended by '|'. A chosen .pip file is added as a sequence
// layer, every other file as an image layer.
const char kLayerFilter[] =
    "ALL (*.jpg;*.bmp;*.png;*.tif;*.pip)|*.jpg;*.bmp;*.png;*.tif;*.pip|Jpeg Files(*.jpg)|*.jpg|"
    "Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|Png files(*.png)|*.png|"
    "Pip files(*.pip)|*.pip|";
const char kGroundFilter[] =
    "Jpeg Files(*.jpg)|*.jpg|Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|"
    "Png files(*.png)|*.png|";
const char kSceneFilter[] = "Hsl! file |*.hsl|";
const char kBmpFilter[] = "Bmp Files|*.bmp|";

// Only the last three characters are compared, case-sensitively and without the dot: "a.pip"
// matches, "a.PIP" does not, and a name like "recipip" does.
bool EndsWithPip(const std::string& path) {
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "pip") == 0;
}

// QColor components are 0..255, so each one fits a uint8_t.
Rgb ToRgb(QColor c) {
    return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue())};
}

}  // namespace

// Appends an entry and makes it the selected layer.
void ComposerWindow::AppendEntry(const std::string& text) {
    {
        // The blocker keeps setCurrentRow from running OnListSelection, so m_selectedLayer is set
        // by hand; callers that want the sliders and view refreshed call OnListSelection
        // themselves.
        const QSignalBlocker quiet(m_list);
        m_list->addItem(QString::fromStdString(text));
        m_list->setCurrentRow(m_list->count() - 1);
    }
    m_selectedLayer = m_list->count() - 1;
}

void ComposerWindow::OnListSelection() {
    m_selectedLayer = m_list->currentRow();
    TexelTools& tools = m_view->Tools();
    {
        // The sliders show the layer's own values; showing them changes nothing.
        auto set = [this](int id, int value) {
            // The sliders are set before ReadControls runs, so whatever it reads from them already
            // belongs to the newly selected layer.
            auto* slider = FindControlAs<QSlider>(*this, id);
            const QSignalBlocker quiet(slider);
            slider->setValue(value);
        };
        set(composer_ctl::kContrast, static_cast<int>(tools.GetContrast(m_selectedLayer)));
        set(composer_ctl::kBrightness, static_cast<int>(tools.GetBrightness(m_selectedLayer)));
        set(composer_ctl::kTransparency,
            TransparencySliderFromValue(tools.GetTransparency(m_selectedLayer)));
    }
    ReadControls();
    m_view->Port().SelectLayer(m_selectedLayer);
    // The picked bar always follows the list selection, including -1 when nothing is selected.
    m_view->Port().pickedBar = m_selectedLayer;
    Render();
}

void ComposerWindow::OnListDoubleClick() {
    m_selectedLayer = m_list->currentRow();
    if (SceneLayer* layer = m_selectedLayer >= 0 ? m_layers.GetLayer(m_selectedLayer) : nullptr)
        layer->visible = layer->visible ? 0 : 1;
    Render();
}

void ComposerWindow::OnAddLayers() {
    // The dialog allows several files; each one is added as a 512 x 512 layer.
    const std::vector<std::string> paths = CurrentDesktop().OpenFiles(this, kLayerFilter, "", true);
    for (const std::string& path : paths) {
        const std::string shortName = ShortNameOf(path);
        if (!EndsWithPip(path)) {
            // A non-zero return means the file failed; it is skipped, while the remaining files
            // are still tried.
            if (m_layers.AddLayer(path, shortName, 512, 512, LAYER_IMAGE) != 0)
                continue;
        } else {
            Render();
            int count = 0;
            // A failing sequence stops the whole loop, so files after it are not added.
            if (m_layers.AddLayer(path, shortName, 512, 512, LAYER_SEQUENCE, {}, &count) != 0)
                break;
            // The sequence's frame count becomes the image count and turns sequence mode on;
            // WriteControls shows both.
            m_imageCount = count;
            m_sequenceMode = true;
            WriteControls();
        }
        AppendEntry(shortName);
        // The new layer starts with a selection tolerance of 10 on each channel.
        m_view->Tools().SetSelectionTolerance(10, 10, 10, m_selectedLayer);
        m_view->Port().CreateLayerTexture(m_selectedLayer);
        OnListSelection();
    }
}

void ComposerWindow::OnRemoveLayer() {
    const int i = m_list->currentRow();
    if (i < 0)
        return;
    // A layer with clones cannot be removed until its clones are gone.
    if (m_layers.HasClones(i)) {
        CurrentDesktop().Message(this, "Effacer d'abord les clônes de cette image");
        return;
    }
    // The texture names are taken while the layer still exists, so ReleaseUnusedTextures is given
    // the set from before the removal.
    const std::vector<unsigned> textures = TextureNames();
    if (!m_layers.RemoveLayer(i))
        return;
    m_view->Port().ReleaseUnusedTextures(textures);
    {
        const QSignalBlocker quiet(m_list);
        delete m_list->takeItem(i);
        // A clone is named after its source's place in the list, which moved.
        for (int k = 0; k < m_layers.Count() && k < m_list->count(); ++k)
            if (m_layers.GetLayer(k)->isClone)
                m_list->item(k)->setText(QString::fromStdString(m_layers.GetLayer(k)->name));
        // The previous row becomes current, or row 0 when the first was removed: removing row 3
        // selects row 2, removing row 0 selects the old row 1.
        m_list->setCurrentRow(i > 0 ? i - 1 : 0);
    }
    // Sequence mode lasts as long as a sequence layer does.
    m_sequenceMode = false;
    // Sequence mode is recomputed from the remaining layers: it stays on if any of them is a
    // sequence.
    for (int k = 0; k < m_layers.Count(); ++k)
        m_sequenceMode = m_sequenceMode || m_layers.GetLayer(k)->isSequence;
    if (m_layers.Count() > 0) {
        OnListSelection();
    } else {
        m_selectedLayer = -1;
        m_view->Port().SelectLayer(-1);
        m_view->Port().pickedBar = -1;
        Render();
    }
}

std::vector<unsigned> ComposerWindow::TextureNames() const {
    std::vector<unsigned> names;
    for (int k = 0; k < m_layers.Count(); ++k) {
        // Two names are pushed per layer, its TextureId and its ownTextureId.
        names.push_back(m_layers.GetLayer(k)->TextureId());
        // A clone of another look has a texture of its own.
        names.push_back(m_layers.GetLayer(k)->ownTextureId);
    }
    return names;
}

void ComposerWindow::OnRemoveAll() {
    // The scene is cleared only after the user confirms dropping it.
    if (ConfirmDroppingScene())
        ClearScene();
}

void ComposerWindow::ClearScene() {
    {
        const QSignalBlocker quiet(m_list);
        // The list is emptied with signals blocked, so no selection handler runs against layers
        // that are about to go.
        m_list->clear();
    }
    const std::vector<unsigned> textures = TextureNames();
    m_layers.RemoveAll();
    m_view->Port().ReleaseUnusedTextures(textures);
    m_sequenceMode = false;
    m_selectedLayer = -1;
    m_view->Port().SelectLayer(-1);
    m_view->Port().pickedBar = -1;
    // The texel selection is cleared and the emptied mask is uploaded, so the view shows no
    // leftover selection.
    m_view->Tools().ClearSelection();
    m_view->Port().UploadSelectionMask();
    Render();
}

void ComposerWindow::OnReloadLayer() {
    SceneLayer* layer = m_selectedLayer >= 0 ? m_layers.GetLayer(m_selectedLayer) : nullptr;
    // Layers without pixels are skipped.
    if (!layer || !layer->Pixels())
        return;
    if (layer->Reload())
        m_view->Port().UploadLayerTexture(m_selectedLayer);
    Render();
}

void ComposerWindow::OnSaveLayer() {
    SceneLayer* layer = m_selectedLayer >= 0 ? m_layers.GetLayer(m_selectedLayer) : nullptr;
    if (!layer || !layer->Pixels())
        return;
    const std::optional<std::string> path = CurrentDesktop().SaveFile(this, kBmpFilter, "*.bmp");
    if (!path)
        return;
    // An image layer is from now on the saved picture, painted texels included.
    if (layer->SaveBmp(*path) && !layer->isClone && !layer->isSequence) {
        layer->name = *path;
        layer->texels->edited = false;
    }
}

void ComposerWindow::OnCloneLayer() {
    if (m_selectedLayer < 0)
        return;
    std::string name;
    // CloneLayer fills in the name that the new list entry shows.
    if (!m_layers.CloneLayer(m_selectedLayer, name))
        return;
    AppendEntry(name);
    OnListSelection();
}

void ComposerWindow::OnAddText() {
    const std::string text =
        FindControlAs<QLineEdit>(*this, composer_ctl::kText)->text().toStdString();
    if (text.empty())
        return;
    // The text serves as both the path and the short name, coloured with the pen swatch's colour;
    // empty text adds nothing.
    if (m_layers.AddLayer(text, text, 512, 512, LAYER_TEXT, ToRgb(m_penSwatch->GetColour())) != 0)
        return;
    AppendEntry(text);
    OnListSelection();
}

void ComposerWindow::OnFontFace() {
    m_fontName =
        FindControlAs<QComboBox>(*this, composer_ctl::kFontFace)->currentText().toStdString();
    m_view->Port().SetFontFace(m_fontName);
    Render();
}

void ComposerWindow::OnFontStyle() {
    // ReadControls runs first, so the bold, italic and underline flags passed on reflect the check
    // boxes.
    ReadControls();
    m_view->Port().SetFontStyle(m_bold, m_italic, m_underline);
    Render();
}

void ComposerWindow::OnGroundCheck() {
    m_groundEnabled = FindControlAs<QCheckBox>(*this, composer_ctl::kGround)->isChecked();
    m_view->Port().groundEnabled = m_groundEnabled;
    Render();
}

void ComposerWindow::OnGroundImage() {
    const std::vector<std::string> paths =
        CurrentDesktop().OpenFiles(this, kGroundFilter, "", false);
    if (paths.empty())
        return;
    // Only the first chosen file is used; whether the ground is drawn stays up to the ground check
    // box.
    m_view->LoadGroundTexture(paths.front());
    Render();
}

void ComposerWindow::OnLoadScene() {
    // Confirmation comes before the file dialog, so a refusal leaves the scene untouched.
    if (!ConfirmDroppingScene())
        return;
    const std::vector<std::string> paths =
        CurrentDesktop().OpenFiles(this, kSceneFilter, "*.hsl", false);
    if (!paths.empty())
        LoadScene(paths.front());
}

void ComposerWindow::OnSaveScene() {
    SaveSceneAs();
}

bool ComposerWindow::SaveScene(const std::string& path) {
    if (!pelorin::SaveScene(m_layers, path, CurrentHeader()))
        return false;
    // The scene is marked kept only after the save succeeded.
    MarkSceneKept();
    return true;
}

namespace {

// The window and the view follow the scene file as it is read.
class WindowSceneListener : public SceneLoadListener {
  public:
    using Callback = std::function<void()>;
    // Each listener call is forwarded to one of these functions; all four must be set before a
    // load, since calling an empty std::function throws.
    std::function<void(const SceneHeader&)> header;
    std::function<void(int, const std::string&)> added;
    std::function<void(int)> sequence;
    std::function<void(int)> completed;

    void HeaderRead(const SceneHeader& h) override { header(h); }
    void LayerAdded(int index, const std::string& shortName) override { added(index, shortName); }
    void SequenceAdded(int imageCount) override { sequence(imageCount); }
    void LayerCompleted(int index) override { completed(index); }
};

}  // namespace

void ComposerWindow::LoadScene(const std::string& path) {
    // The old scene is cleared first, and the header passed in starts from the window's current
    // image count, angle, camera choice and fixed-point distance.
    ClearScene();
    WindowSceneListener listener;
    listener.header = [this](const SceneHeader& h) {
        // Camera mode 1 gives choice 1 and any other value gives 0; the port is told true for
        // choice 0, e.g. mode 2 becomes choice 0 and SetCameraMode(true).
        m_cameraChoice = h.cameraMode == 1 ? 1 : 0;
        m_view->Port().SetCameraMode(m_cameraChoice == 0);
        m_view->Port().fixedPointDistance = h.fixedPointDistance;
        m_imageCount = h.imageCount;
        m_viewAngle = h.angle;
        m_view->Port().SetViewAngle(m_viewAngle);
        // The ground is the file's: a scene without one (or whose picture
        // cannot be read) has none, whatever the scene before it had.
        m_view->ClearGround();
        m_groundEnabled = false;
        if (!h.groundPath.empty() && m_view->LoadGroundTexture(h.groundPath)) {
            m_groundEnabled = true;
            m_view->Port().groundEnabled = true;
        }
        // The view's background and the camera height: the file's, else
        // those a new composer starts with.
        if (h.hasBackground) {
            ApplyBackgroundColour(QColor(h.background.r, h.background.g, h.background.b));
        } else {
            m_view->Port().backgroundColour = {0.5f, 0.5f, 0.5f};  // a new view's
            m_backgroundSwatch->SetColour(Qt::white);
            m_backgroundSwatch->Draw();
            m_penPreview->SetColour(Qt::white);
            m_penPreview->DrawWithPen();
        }
        FindControlAs<QSlider>(*this, composer_ctl::kCameraHeight)
            ->setValue(h.cameraHeight >= 0 ? h.cameraHeight : 50);
        WriteControls();
        Render();
    };
    listener.added = [this](int index, const std::string& shortName) {
        AppendEntry(shortName);
        const SceneLayer* layer = m_layers.GetLayer(index);
        // A texture is created and selected only for image layers that are not clones.
        if (layer && layer->isImage && !layer->isClone) {
            m_view->Port().CreateLayerTexture(index);
            m_view->Port().SelectLayer(index);
        }
    };
    listener.sequence = [this](int imageCount) {
        m_imageCount = imageCount;
        m_sequenceMode = true;
        WriteControls();
    };
    listener.completed = [this](int index) {
        // Each finished layer is uploaded and rendered at once, so the view fills in while the
        // file is read.
        m_view->Port().UploadLayerTexture(index);
        Render();
    };
    SceneHeader header;
    header.imageCount = m_imageCount;
    header.angle = m_viewAngle;
    header.cameraMode = m_cameraChoice;
    header.fixedPointDistance = m_view->Port().fixedPointDistance;
    pelorin::LoadScene(m_layers, path, header, &listener);
    WriteControls();
    // OnListSelection runs only if any entry was added; the entry appended last is the current
    // one.
    if (m_list->count() > 0)
        OnListSelection();
    MarkSceneKept();
    Render();
}

}  // namespace pelorin
