#pragma once
// One layer of the 3D composer's scene: an image file fitted into 512 x 512
// texels, a line of 3D text, a clone of another layer's texels, or an image
// sequence read from a project file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StdImage.h"
#include "Texels.h"

namespace pelorin {

// Kind codes; the same numbers are written in the scene file.
enum LayerKind : int {
    LAYER_IMAGE = 0,
    LAYER_TEXT = 1,
    LAYER_CLONE = 2,
    LAYER_SEQUENCE = 3,
};

// A sequence layer keeps at most this many image names.
inline constexpr int kMaxSequenceNames = 50;

// How a layer's texels are shown: brightness and contrast (0..100, 50 =
// unchanged) and transparency (0 = opaque). They change the texture made from
// the texels, never the texels, so a layer and its clones each show their own.
struct LayerLook {
    float brightness = 50.0f;
    float contrast = 50.0f;
    int transparency = 0;
    friend bool operator==(const LayerLook&, const LayerLook&) = default;
};

// Texels and the graphics texture made from them, shared by a layer and its
// clones: painting on either shows on both, and the texels live as long as the
// last layer that uses them.
struct LayerTexels {
    TexelPicture pixels;
    // Filled by the viewport when it creates the texture; 0 before that.
    unsigned textureId = 0;
    // The look that texture was made with, and how many times it was made
    // (a clone of another look remakes its own texture when this moves on).
    LayerLook look;
    uint64_t uploads = 0;
    // The texels were changed by a tool since they were loaded or saved.
    bool edited = false;
};

class SceneLayer {
  public:
    // The layer's picture; null for a text layer (and for a clone until
    // CloneLayer gives it its source's).
    std::shared_ptr<LayerTexels> texels;

    std::array<float, 3> position{0.0f, 0.0f, 0.0f};  // x, y in the top plan, z the height
    std::array<float, 3> rotation{0.0f, 0.0f, 0.0f};  // degrees about x, y, z
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    uint8_t isImage = 1;       // 1 for image, clone and sequence layers, 0 for text
    Rgb colour{0, 0, 0};       // the colour of a text layer
    float brightness = 50.0f;  // 0..100, 50 = unchanged
    float contrast = 50.0f;    // 0..100, 50 = unchanged
    int transparency = 0;      // 0..252, 0 = opaque
    uint8_t handleScales = 1;  // the plan's end handle scales (1) or rotates (0); not saved
    // The image path; the text of a text layer; "clone<k>" for a clone; the
    // project path of a sequence.
    std::string name;
    Rgb referenceColour{0, 0, 0};              // selection by colour
    std::array<int, 3> tolerance{10, 10, 10};  // per channel R, G, B
    uint8_t visible = 1;
    std::string text;
    std::string police;                     // receives the text too; saved and loaded, no other use
    int loadWidth = 512, loadHeight = 512;  // the box the image was fitted into
    uint8_t isClone = 0;
    int cloneSource = -1;  // the source's current index; -1 when no clone
    uint8_t isSequence = 0;
    std::vector<std::string> sequenceNames;  // image paths of a sequence, in file order
    std::string sequencePath;                // the project file of a sequence

    // A clone whose look differs from its texture's gets a texture of its own:
    // its name, the look and the upload count of the shared texels it was made
    // from (kept by the viewport).
    unsigned ownTextureId = 0;
    LayerLook ownLook;
    uint64_t ownUploads = 0;

    LayerLook Look() const { return {brightness, contrast, transparency}; }

    TexelPicture* Pixels() { return texels ? &texels->pixels : nullptr; }
    const TexelPicture* Pixels() const { return texels ? &texels->pixels : nullptr; }
    unsigned TextureId() const { return texels ? texels->textureId : 0u; }
    // Shared with the clones; ignored for a layer without texels.
    void SetTextureId(unsigned id) {
        if (texels)
            texels->textureId = id;
    }

    // Loads the image file at path fitted into a width x height box (512 x 512
    // here), centred, the uncovered part magenta; magenta texels (and magenta
    // softened to blue 254 at the picture's edge) become transparent. name,
    // loadWidth and loadHeight take the arguments even on failure. On failure
    // "loading <path> failed" is shown and the texels stay as they were. The
    // texels are replaced in place, so clones see the new picture.
    bool LoadImage(const std::string& path, int width, int height);
    // LoadImage(name, loadWidth, loadHeight).
    bool Reload();
    // The ground's picture: the image file stretched over all 512 x 512
    // texels, every texel opaque, so that ground tiles meet edge to edge
    // whatever the picture's proportions. Failure as LoadImage.
    bool LoadFillingImage(const std::string& path);
    // Writes the texels upright as a 512 x 512 24-bit BMP, transparent texels
    // magenta. False (with "Unable to create file") when the file cannot be
    // written or the layer has no texels.
    bool SaveBmp(const std::string& path) const;
    // Fills sequenceNames from the "name" lines of a project file (at most 50;
    // a relative name is taken beside the project file) and returns their
    // number. "Unable to open file" and 0 when the file cannot be opened.
    int ReadSequenceNames(const std::string& path);

  private:
    friend class LayerList;
    // Identity given by the list, so that clones find their source after
    // removals shift indexes.
    uint64_t m_id = 0;
    uint64_t m_cloneSourceId = 0;
};

// What LoadImage makes of a decoded picture of any depth: fitted into the
// width x height box about its centre, magenta around it, keyed, rows
// bottom-up. Only 512 x 512 boxes give texels; false for another box or an
// empty picture (out unchanged).
bool FitPictureIntoTexels(const CStdImage& picture, int width, int height, TexelPicture& out);

// A decoded picture of any depth stretched over all the texels (bilinear,
// samples within the picture), opaque, rows bottom-up. False for an empty
// picture (out unchanged).
bool StretchPictureIntoTexels(const CStdImage& picture, TexelPicture& out);

}  // namespace pelorin
