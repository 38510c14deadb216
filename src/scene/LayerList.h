#pragma once
// The scene: the ordered list of layers. Index 0 is the first layer added.
// Removing a layer moves every later layer down by one index; clones keep
// their source whatever moves.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "SceneLayer.h"

namespace pelorin {

// Where a new layer of that kind stands when count layers are already there:
// a picture, text or clone in front of the camera and of the layers before it
// (x 195, y 100 less 10 per earlier layer, at least 20); a sequence at x 217,
// y 100 plus 10 per earlier layer.
std::array<float, 3> NewLayerPosition(int kind, int count);

class LayerList {
  public:
    LayerList() = default;
    LayerList(const LayerList&) = delete;
    LayerList& operator=(const LayerList&) = delete;

    int Count() const { return static_cast<int>(m_layers.size()); }

    // The number of images every sequence layer must have; -1 while not fixed.
    // Fixed by the first sequence added, released by any removal.
    int sequenceLength = -1;

    // Creates a layer of the given kind at the end; 0 on success, 1 on failure
    // (with its message; the list and sequenceLength are then unchanged).
    // path: the image file, the sequence's project file, or (text layers) the
    // second string; text: the text of a text layer; colour: text layers only.
    // imageCount receives a sequence's number of images. New layers stand
    // where NewLayerPosition puts them.
    int AddLayer(const std::string& path, const std::string& text, int width, int height, int kind,
                 Rgb colour = {}, int* imageCount = nullptr);
    // Removes one layer and releases sequenceLength. False (nothing changes)
    // for an index outside the list or a layer that still has clones.
    bool RemoveLayer(int index);
    void RemoveAll();

    // The layer at index; an index past the end gives the last layer; null for
    // a negative index or an empty list.
    SceneLayer* GetLayer(int index);
    const SceneLayer* GetLayer(int index) const;

    // Appends a clone of the layer at index sharing its texels and texture,
    // named "clone<index>" (also given in nameOut). False for an index outside
    // the list, a clone (a clone cannot be cloned) or a text layer.
    bool CloneLayer(int index, std::string& nameOut);
    // True when a clone of the layer at index exists.
    bool HasClones(int index) const;

    // Loads image frame of every sequence layer that has one (a failed load
    // keeps the previous picture, with the loader's message). Returns the
    // indexes of the layers whose texels changed (to upload again).
    std::vector<int> SetSequenceFrame(int frame);

  private:
    // After a removal: every clone's cloneSource is its source's new index.
    void RefreshCloneIndexes();
    int IndexOfId(uint64_t id) const;

    std::vector<std::unique_ptr<SceneLayer>> m_layers;
    uint64_t m_nextId = 1;
};

}  // namespace pelorin
