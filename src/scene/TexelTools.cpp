/*
 * Runs the texel tools on the layers of a LayerList, chosen by index: painting, the colour pick,
 * selection, fill, mirror, transpose, the look values and undo. PickColourAt records the seed
 * texel and the layer's reference colour, and SelectByColour reads both into the one shared mask;
 * FillSelection then paints through that mask and clears it. Each change to texels marks the
 * shared LayerTexels as edited, so a clone and its source are flagged together. The undo steps
 * hold full copies of the bytes plus a weak link to the texels, and Undo finds the layer that owns
 * them again at the time it is called.
 */
#include "TexelTools.h"

#include <cstring>

namespace pelorin {

SceneLayer* TexelTools::LayerAt(int index) const {
    // Null when there is no list or the index is out of range.
    if (!m_layers || index < 0 || index >= m_layers->Count())
        return nullptr;
    return m_layers->GetLayer(index);
}

TexelPicture* TexelTools::TexelsAt(int index) const {
    SceneLayer* layer = LayerAt(index);
    // A text layer gives null, even though a layer's texels could be set.
    return layer && layer->isImage ? layer->Pixels() : nullptr;
}

bool TexelTools::PaintAt(int x, int y, int width, int height, Rgb colour, int mode) {
    // brushSize and painting are recorded even when the layer has nothing to paint.
    brushSize = width;
    painting = true;
    TexelPicture* texels = TexelsAt(currentLayer);
    if (!texels)
        return false;
    const bool changed =
        PaintBrush(*texels, ViewPointToTexel(x, y, view), width, height, colour, mode);
    if (changed)
        MarkEdited(currentLayer);
    return changed;
}

bool TexelTools::PickColourAt(int x, int y, Rgb& colour) {
    const TexelPoint p = TexelUnderPoint(x, y, view);
    // The seed is kept even when the pick fails, so a click outside the picture still moves it for
    // a later region selection.
    seedColumn = p.column;
    seedRow = p.row;
    SceneLayer* layer = LayerAt(currentLayer);
    const TexelPicture* texels = TexelsAt(currentLayer);
    if (!texels || !TexelPicture::Inside(p.row, p.column))
        return false;
    const uint8_t* t = texels->At(p.row, p.column);
    colour = {t[0], t[1], t[2]};
    // layer cannot be null here, because texels came from the same index.
    layer->referenceColour = colour;
    return true;
}

void TexelTools::PanImage(float dx, float dy) {
    // The drag is divided by zoom so the picture follows the pointer: 10 view pixels at zoom 2 pan
    // by 5 texels.
    view.imagePanX += dx / view.imageZoom;
    view.imagePanY += dy / view.imageZoom;
}

void TexelTools::SetSelectionTolerance(int tr, int tg, int tb, int index) {
    if (SceneLayer* layer = LayerAt(index))
        layer->tolerance = {tr, tg, tb};
}

bool TexelTools::SelectByColour(int index) {
    SceneLayer* layer = LayerAt(index);
    const TexelPicture* texels = TexelsAt(index);
    if (!texels)
        return false;
    // The region mode starts from the seed left by the last PickColourAt.
    if (localSelection)
        mask.SelectRegion(*texels, layer->referenceColour, layer->tolerance, seedColumn, seedRow);
    else
        mask.SelectMatching(*texels, layer->referenceColour, layer->tolerance);
    return true;
}

void TexelTools::InvertSelection(int) {
    // There is one mask for every layer, so the index plays no part.
    mask.Invert();
}

bool TexelTools::FillSelection(int index, const Rgba& rgba) {
    TexelPicture* texels = TexelsAt(index);
    if (texels) {
        pelorin::FillSelection(*texels, mask, rgba);
        MarkEdited(index);
    }
    // The mask is cleared even when the index had no texels.
    mask.Clear();
    return texels != nullptr;
}

void TexelTools::ClearSelection() {
    mask.Clear();
}

bool TexelTools::MirrorLayer(int index) {
    TexelPicture* texels = TexelsAt(index);
    if (texels) {
        MirrorTexels(*texels);
        MarkEdited(index);
    }
    return texels != nullptr;
}

bool TexelTools::RotateLayer(int index) {
    TexelPicture* texels = TexelsAt(index);
    if (texels) {
        // The rotation is a transpose about the main diagonal.
        TransposeTexels(*texels);
        MarkEdited(index);
    }
    return texels != nullptr;
}

bool TexelTools::SetTransparency(int index, int v) {
    // Part of the layer's look: its texture changes, its texels (which a
    // clone may share) do not.
    if (v >= 100 || !TexelsAt(index))
        return false;
    LayerAt(index)->transparency = TransparencyForSlider(v);
    return true;
}

bool TexelTools::SetBrightness(int index, float v) {
    SceneLayer* layer = LayerAt(index);
    if (!layer)
        return false;
    layer->brightness = v;
    // The value is stored even on a text layer; the return value tells whether there are texels
    // whose texture shows it.
    return TexelsAt(index) != nullptr;
}

bool TexelTools::SetContrast(int index, float v) {
    SceneLayer* layer = LayerAt(index);
    if (!layer)
        return false;
    layer->contrast = v;
    return TexelsAt(index) != nullptr;
}

float TexelTools::GetBrightness(int index) const {
    const SceneLayer* layer = LayerAt(index);
    // The defaults for a missing layer are the same as a new layer's.
    return layer ? layer->brightness : 50.0f;
}

float TexelTools::GetContrast(int index) const {
    const SceneLayer* layer = LayerAt(index);
    return layer ? layer->contrast : 50.0f;
}

int TexelTools::GetTransparency(int index) const {
    const SceneLayer* layer = LayerAt(index);
    return layer ? layer->transparency : 0;
}

void TexelTools::MarkEdited(int index) {
    if (SceneLayer* layer = LayerAt(index); layer && layer->texels)
        layer->texels->edited = true;
}

void TexelTools::SaveUndo(int index) {
    const TexelPicture* texels = TexelsAt(index);
    if (!texels)
        return;
    if (m_undo.size() >= kUndoLevels)
        m_undo.erase(m_undo.begin());
    // Each step is a full 512 x 512 x 4 byte copy, taken before the edit; the texels are held only
    // weakly, so undo does not keep a removed layer's picture alive.
    m_undo.push_back({LayerAt(index)->texels,
                      std::vector<uint8_t>(texels->Data(), texels->Data() + TexelPicture::Size())});
}

int TexelTools::Undo() {
    // Steps whose texels are gone, or that no layer in the list uses any more, are thrown away
    // until one can be applied.
    while (!m_undo.empty()) {
        UndoStep step = std::move(m_undo.back());
        m_undo.pop_back();
        const std::shared_ptr<LayerTexels> texels = step.texels.lock();
        if (!texels || !m_layers)
            continue;
        // The layer that owns the texels (a clone shares its source's).
        int found = -1;
        for (int i = 0; i < m_layers->Count(); ++i) {
            const SceneLayer& layer = *m_layers->GetLayer(i);
            if (layer.texels != texels)
                continue;
            if (!layer.isClone) {
                found = i;
                break;
            }
            if (found < 0)
                found = i;
        }
        // A layer that is not a clone is preferred; otherwise the first clone that shares the
        // texels is used.
        if (found < 0)
            continue;
        // The bytes are copied in place, so the source and all of its clones show the restored
        // picture.
        std::memcpy(texels->pixels.Data(), step.bytes.data(), TexelPicture::Size());
        texels->edited = true;
        return found;
    }
    return -1;
}

}  // namespace pelorin
