#pragma once
// The scene file (".hsl"): five header lines (title, camera, number of views,
// angle, ground), then thirteen lines per layer (eleven for a layer without
// text). Written with LF and atomically; read with LF or CR LF, lines of any
// length, numbers independent of the locale.
#include <string>

#include "LayerList.h"

namespace pelorin {

// What the scene file holds besides the layers: the composer's settings.
struct SceneHeader {
    int cameraMode = 0;            // 0 orbit about the fixed point, 1 travelling
    int fixedPointDistance = 100;  // the viewport's fixed-point distance
    int imageCount = 0;            // number of views to compute
    float angle = 0.0f;            // viewing angle in degrees
    std::string groundPath;        // the ground image; empty for none ("Ground NULL")
    bool sequenceMode = false;     // the scene holds a sequence layer (set by reading)
    // The view's background colour and the camera height slider (0..100):
    // written on lines of their own between the header and the first layer,
    // where a reader that does not know them passes over them. Read: given
    // only when the file has them.
    bool hasBackground = false;
    Rgb background{255, 255, 255};
    int cameraHeight = -1;  // -1: not given
};

// What the window and the viewport do while a scene is read. No graphics
// here: the receiver makes and uploads textures itself.
class SceneLoadListener {
  public:
    virtual ~SceneLoadListener() = default;
    // After the header lines (and the settings before the first layer):
    // apply the settings to the controls and the camera; load
    // header.groundPath as ground when it is not empty.
    virtual void HeaderRead(const SceneHeader& header) { (void)header; }
    // A layer was added at index (a list entry with its short name: the text
    // after the last '/' or '\\', "clone<k>" for a clone). An image or sequence
    // layer needs its texture created; a clone shares its source's.
    virtual void LayerAdded(int index, const std::string& shortName) {
        (void)index, (void)shortName;
    }
    // A sequence layer set the number of views (header.imageCount) and turned
    // sequence mode on.
    virtual void SequenceAdded(int imageCount) { (void)imageCount; }
    // The layer's property lines have been read: upload it with its own look
    // (brightness, contrast, transparency).
    virtual void LayerCompleted(int index) { (void)index; }
};

enum class SceneLoadStatus {
    Loaded,          // every line read
    CannotOpen,      // "Unable to open file"; the scene is empty
    StoppedAtLayer,  // a layer could not be added; the layers before it stay
};

// The text SaveScene writes for the scene at path.
std::string SceneText(const LayerList& layers, const std::string& path, const SceneHeader& header);

// Writes the header and every layer. "Unable to create file" and false (an
// older file kept as it was) when the file cannot be written or a name or
// text holds a line break.
bool SaveScene(const LayerList& layers, const std::string& path, const SceneHeader& header);

// Empties layers and reads the file into it. header keeps the values the file
// does not give; listener may be null.
SceneLoadStatus LoadScene(LayerList& layers, const std::string& path, SceneHeader& header,
                          SceneLoadListener* listener = nullptr);

}  // namespace pelorin
