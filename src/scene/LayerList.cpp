// Adding, removing, cloning and finding the scene's layers.
#include "LayerList.h"

#include <algorithm>
#include <new>

#include "UserMessages.h"

namespace pelorin {

int LayerList::AddLayer(const std::string& path, const std::string& text, int width, int height,
                        int kind, Rgb colour, int* imageCount) {
    if (kind < LAYER_IMAGE || kind > LAYER_SEQUENCE) {
        ShowUserMessage("add_node failed");
        return 1;
    }
    const int previousLength = sequenceLength;
    // A failed add leaves the list as it was, the sequence length included.
    auto fail = [&](const char* message) {
        if (message)
            ShowUserMessage(message);
        sequenceLength = previousLength;
        return 1;
    };
    std::unique_ptr<SceneLayer> layer;
    // A sequence's names are read once: counted first, kept by the layer.
    std::vector<std::string> sequenceNames;
    try {
        if (kind == LAYER_SEQUENCE) {
            SceneLayer counter;
            const int names = counter.ReadSequenceNames(path);
            sequenceNames = std::move(counter.sequenceNames);
            if (imageCount)
                *imageCount = names;
            if (sequenceLength == -1)
                sequenceLength = names;
            if (names != sequenceLength)
                return fail("nombre d'images incompatible...");
        }
        layer = std::make_unique<SceneLayer>();
        m_layers.reserve(m_layers.size() + 1);
    } catch (const std::bad_alloc&) {
        return fail("Insufficient memory to create image struct");
    }

    bool loaded = true;
    switch (kind) {
        case LAYER_IMAGE:
            loaded = layer->LoadImage(path, width, height);
            layer->isImage = 1;
            break;
        case LAYER_TEXT:
            layer->text = text;
            layer->police = path;
            layer->name = text;
            layer->isImage = 0;
            layer->colour = colour;
            break;
        case LAYER_CLONE:
            layer->isImage = 1;  // the texels come from CloneLayer
            layer->name = path;
            break;
        case LAYER_SEQUENCE: {
            layer->isSequence = 1;
            layer->sequenceNames = std::move(sequenceNames);
            const std::string first =
                layer->sequenceNames.empty() ? std::string() : layer->sequenceNames.front();
            loaded = layer->LoadImage(first, width, height);
            if (imageCount)
                *imageCount = sequenceLength;
            layer->name = path;
            layer->sequencePath = path;
            layer->isImage = 1;
            break;
        }
    }
    if (!loaded)
        return fail("add_node failed");

    layer->position = NewLayerPosition(kind, Count());
    layer->m_id = m_nextId++;
    m_layers.push_back(std::move(layer));
    return 0;
}

std::array<float, 3> NewLayerPosition(int kind, int count) {
    // A sequence is a backdrop that ignores the camera: its depth only sets
    // how far behind the others it stands.
    if (kind == LAYER_SEQUENCE)
        return {217.0f, 10.0f * static_cast<float>(count + 10), 0.0f};
    // Centred on the camera's line of sight (plan x 220 is the middle of a bar
    // from 195), the first at the default fixed point, each later one a step
    // nearer so that it stands in front of those before it, never nearer than
    // 20 (where a picture already fills the view).
    const float y = std::max(20.0f, 100.0f - 10.0f * static_cast<float>(count));
    return {195.0f, y, 0.0f};
}

bool LayerList::RemoveLayer(int index) {
    if (index < 0 || index >= Count() || HasClones(index))
        return false;
    // The texels go with the last layer that shares them.
    m_layers.erase(m_layers.begin() + index);
    sequenceLength = -1;
    RefreshCloneIndexes();
    return true;
}

void LayerList::RemoveAll() {
    m_layers.clear();
    sequenceLength = -1;
}

SceneLayer* LayerList::GetLayer(int index) {
    if (index < 0 || m_layers.empty())
        return nullptr;
    return m_layers[static_cast<size_t>(std::min(index, Count() - 1))].get();
}

const SceneLayer* LayerList::GetLayer(int index) const {
    return const_cast<LayerList*>(this)->GetLayer(index);
}

bool LayerList::CloneLayer(int index, std::string& nameOut) {
    if (index < 0 || index >= Count())
        return false;
    SceneLayer& source = *m_layers[static_cast<size_t>(index)];
    // A clone cannot be cloned; a layer without texels has nothing to share.
    if (source.isClone || !source.texels)
        return false;
    const std::string name = "clone" + std::to_string(index);
    if (AddLayer(name, name, kTexelSide, kTexelSide, LAYER_CLONE) != 0)
        return false;
    SceneLayer& clone = *m_layers.back();
    clone.texels = source.texels;
    clone.isClone = 1;
    clone.cloneSource = index;
    clone.m_cloneSourceId = source.m_id;
    clone.name = name;
    nameOut = name;
    return true;
}

bool LayerList::HasClones(int index) const {
    if (index < 0 || index >= Count())
        return false;
    return std::any_of(m_layers.begin(), m_layers.end(),
                       [index](const auto& layer) { return layer->cloneSource == index; });
}

std::vector<int> LayerList::SetSequenceFrame(int frame) {
    std::vector<int> changed;
    for (int k = 0; k < Count(); ++k) {
        SceneLayer& layer = *m_layers[static_cast<size_t>(k)];
        if (!layer.isSequence || frame < 0 || frame >= static_cast<int>(layer.sequenceNames.size()))
            continue;
        // name follows the shown frame (Reload reloads it); the file keeps
        // the sequence by its sequencePath.
        const std::string path = layer.sequenceNames[static_cast<size_t>(frame)];
        if (layer.LoadImage(path, kTexelSide, kTexelSide))
            changed.push_back(k);
    }
    return changed;
}

int LayerList::IndexOfId(uint64_t id) const {
    for (int k = 0; k < Count(); ++k)
        if (m_layers[static_cast<size_t>(k)]->m_id == id)
            return k;
    return -1;
}

void LayerList::RefreshCloneIndexes() {
    for (auto& layer : m_layers) {
        if (!layer->isClone)
            continue;
        layer->cloneSource = IndexOfId(layer->m_cloneSourceId);
        // The name tells the source's index as the list box shows it.
        if (layer->cloneSource >= 0)
            layer->name = "clone" + std::to_string(layer->cloneSource);
    }
}

}  // namespace pelorin
