// Work in the composer is not lost without a word: leaving the window or
// clearing the scene asks first while the scene holds changes that no file
// keeps, and saving the scene offers to save the layer pictures edited since
// they were loaded (the scene file names pictures, it does not hold texels).
#include <QSlider>
#include <algorithm>
#include <cmath>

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

const char kSceneFilter[] = "Hsl! file |*.hsl|";
const char kBmpFilter[] = "Bmp Files|*.bmp|";

// A layer whose own picture a tool changed (a clone's changes are its
// source's; a sequence shows files frame by frame).
bool HoldsEditedPicture(const SceneLayer& layer) {
    return layer.isImage && !layer.isClone && !layer.isSequence && layer.texels &&
           layer.texels->edited;
}

}  // namespace

SceneHeader ComposerWindow::CurrentHeader() const {
    SceneHeader header;
    header.cameraMode = m_cameraChoice;
    header.fixedPointDistance = m_view->Port().fixedPointDistance;
    header.imageCount = m_imageCount;
    header.angle = m_viewAngle;
    header.groundPath = m_view->GroundPath();
    // The colour the view is cleared with (kept as byte / 256).
    header.hasBackground = true;
    const std::array<float, 3>& clear = m_view->Port().backgroundColour;
    auto byte = [](float f) {
        return static_cast<uint8_t>(std::clamp(std::lround(f * 256.0f), 0L, 255L));
    };
    header.background = {byte(clear[0]), byte(clear[1]), byte(clear[2])};
    header.cameraHeight = FindControlAs<QSlider>(*this, composer_ctl::kCameraHeight)->value();
    return header;
}

void ComposerWindow::MarkSceneKept() {
    m_keptScene = SceneText(m_layers, std::string(), CurrentHeader());
}

bool ComposerWindow::HasUnsavedWork() const {
    if (m_layers.Count() == 0)
        return false;
    for (int i = 0; i < m_layers.Count(); ++i)
        if (HoldsEditedPicture(*m_layers.GetLayer(i)))
            return true;
    return SceneText(m_layers, std::string(), CurrentHeader()) != m_keptScene;
}

bool ComposerWindow::ConfirmDroppingScene() {
    if (!HasUnsavedWork())
        return true;
    switch (CurrentDesktop().AskSaveChanges(
        this, "La scène a été modifiée. Enregistrer la scène avant de la quitter ?")) {
        case SaveChoice::Save:
            return SaveSceneAs();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

bool ComposerWindow::SaveEditedPictures() {
    for (int i = 0; i < m_layers.Count(); ++i) {
        SceneLayer& layer = *m_layers.GetLayer(i);
        if (!HoldsEditedPicture(layer))
            continue;
        const std::string question =
            "L'image \"" + ShortNameOf(layer.name) + "\" a été modifiée. Enregistrer l'image ?";
        const SaveChoice choice = CurrentDesktop().AskSaveChanges(this, question);
        if (choice == SaveChoice::Cancel)
            return false;
        if (choice == SaveChoice::Discard)
            continue;
        const std::optional<std::string> path =
            CurrentDesktop().SaveFile(this, kBmpFilter, "*.bmp");
        if (!path || !layer.SaveBmp(*path))
            return false;
        // The layer is the saved picture from now on, as with its own "save".
        layer.name = *path;
        layer.texels->edited = false;
    }
    return true;
}

bool ComposerWindow::SaveSceneAs() {
    if (!SaveEditedPictures())
        return false;
    const std::optional<std::string> path = CurrentDesktop().SaveFile(this, kSceneFilter, "*.hsl");
    return path && SaveScene(*path);
}

void ComposerWindow::reject() {
    // Escape and the close box: the scene goes with the window.
    if (ConfirmDroppingScene())
        QDialog::reject();
}

}  // namespace pelorin
