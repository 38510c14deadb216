#pragma once
// The picture a layer's texture is made from. Brightness, contrast and
// transparency change what is uploaded, never the texels: on values 0..1 each
// of red, green and blue becomes value x scale + bias, clamped to 0..1 and
// rounded to the nearest byte, with scale = brightness x 0.02 and
// bias = (contrast - 50) x -0.01; with a transparency, every texel that is not
// fully transparent gets the alpha of that transparency. Each layer is made
// with its own values only, so a clone and its source keep their own looks and
// a sequence's frames keep the layer's.
#include "SceneLayer.h"
#include "Texels.h"

namespace pelorin {

// True when brightness and contrast leave every byte as it is (50 and 50).
bool IsNeutralUpload(float brightness, float contrast);
// True when the look leaves every byte as it is.
bool IsNeutralLook(const LayerLook& look);

// out := texels shown with the look.
void MakeUploadPicture(const TexelPicture& texels, const LayerLook& look, TexelPicture& out);

// The picture to upload for a layer: its texels with its own look. False (out unchanged) for a
// layer without texels.
bool MakeLayerUploadPicture(const SceneLayer& layer, TexelPicture& out);

}  // namespace pelorin
