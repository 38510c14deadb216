#pragma once
// The picture a layer's texture is made from. Brightness and contrast change
// what is uploaded, never the texels: on values 0..1 each of red, green and
// blue becomes value x scale + bias, clamped to 0..1 and rounded to the nearest
// byte, with scale = brightness x 0.02 and bias = (contrast - 50) x -0.01.
// Alpha is copied. Each layer is made with its own values only.
#include "SceneLayer.h"
#include "Texels.h"

namespace pelorin {

// True when brightness and contrast leave every byte as it is (50 and 50).
bool IsNeutralUpload(float brightness, float contrast);

// out := texels transformed by brightness and contrast.
void MakeUploadPicture(const TexelPicture& texels, float brightness, float contrast,
                       TexelPicture& out);

// The picture to upload for a layer: its texels with its own brightness and
// contrast. False (out unchanged) for a layer without texels.
bool MakeLayerUploadPicture(const SceneLayer& layer, TexelPicture& out);

}  // namespace pelorin
