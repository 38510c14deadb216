#pragma once
// The composer's texel tools on the scene's layers, with their state: the
// image view transform, the brush, the eyedropper's seed, the selection mask
// and the undo of the last texel changes. The viewport keeps one and calls these operations by
// their names; after an operation that returns true it uploads the layer again
// (MakeLayerUploadPicture) and, when the mask changed, the mask.
//
// Every operation on a layer does nothing (false) for an index outside the
// list or a layer without texels (a text layer).
#include <array>
#include <memory>
#include <vector>

#include "LayerList.h"
#include "SelectionMask.h"
#include "TexelOps.h"
#include "Texels.h"

namespace pelorin {

class TexelTools {
  public:
    explicit TexelTools(LayerList* layers = nullptr) : m_layers(layers) {}
    void SetLayers(LayerList* layers) { m_layers = layers; }

    ImageViewTransform view;
    int currentLayer = -1;
    bool painting = false;            // a brush stroke is under way: the mask is hidden
    int brushSize = 0;                // width of the last brush stroke
    int seedColumn = 0, seedRow = 0;  // last texel under the eyedropper
    bool localSelection = true;       // select by region (true) or over the whole picture
    SelectionMask mask;

    // Brush on the current layer at view point (x, y) (see ViewPointToTexel);
    // mode: BrushMode. Sets brushSize and painting. True when texels changed.
    bool PaintAt(int x, int y, int width, int height, Rgb colour, int mode);
    // Eyedropper on the current layer: inside the picture the texel's colour
    // goes to colour and to the layer's referenceColour (true); the seed moves
    // in every case.
    bool PickColourAt(int x, int y, Rgb& colour);
    // dx right, dy up, in view pixels.
    void PanImage(float dx, float dy);

    void SetSelectionTolerance(int tr, int tg, int tb, int index);
    // Rebuilds the mask from the layer's reference colour and tolerance: the
    // region around the seed when localSelection, else the whole picture.
    // True when the mask was rebuilt (upload the mask).
    bool SelectByColour(int index);
    // Always changes the mask (upload it).
    void InvertSelection(int index);
    // The selected texels of the layer become rgba; the mask is cleared in
    // every case (upload it). True when texels changed.
    bool FillSelection(int index, const Rgba& rgba);
    void ClearSelection();

    bool MirrorLayer(int index);
    bool RotateLayer(int index);  // transposes the texels
    // v: the slider 0..100; v >= 100 changes nothing.
    bool SetTransparency(int index, int v);
    // Store the layer's value; true when the layer has a texture to remake.
    bool SetBrightness(int index, float v);
    bool SetContrast(int index, float v);
    float GetBrightness(int index) const;  // 50 for no layer
    float GetContrast(int index) const;    // 50 for no layer
    int GetTransparency(int index) const;  // 0 for no layer

    // Undo keeps this many texel changes, of any layer, the newest last.
    static constexpr size_t kUndoLevels = 20;
    // Keeps the layer's texels as they are, before a change.
    void SaveUndo(int index);
    // Puts back the texels kept last whose layer still exists (a removed
    // layer's are passed over) and returns the index of the layer they
    // belong to; -1 when nothing is left to undo.
    int Undo();
    size_t UndoLevels() const { return m_undo.size(); }

  private:
    SceneLayer* LayerAt(int index) const;
    TexelPicture* TexelsAt(int index) const;
    // A tool changed the layer's texels: they differ from its file.
    void MarkEdited(int index);

    struct UndoStep {
        std::weak_ptr<LayerTexels> texels;  // whose texels, wherever the layer moved
        std::vector<uint8_t> bytes;
    };

    LayerList* m_layers = nullptr;
    std::vector<UndoStep> m_undo;
};

}  // namespace pelorin
