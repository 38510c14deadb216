/*
 * Builds the picture a layer's texture is uploaded from, leaving the layer's texels untouched. A
 * 256-entry transfer table is built once from brightness and contrast and applied to red, green
 * and blue; alpha is replaced only when the transparency gives one. MakeLayerUploadPicture is the
 * layer-level entry and refuses layers without texels.
 */
#include "UploadPicture.h"

#include <algorithm>
#include <cmath>

#include "TexelOps.h"

namespace pelorin {

namespace {

// The byte each colour byte becomes: value x scale + bias on 0..1, clamped,
// rounded to the nearest byte.
std::array<uint8_t, 256> TransferTable(float brightness, float contrast) {
    const double scale = static_cast<double>(brightness) * 0.02;
    // Worked example: brightness 100, contrast 70 gives scale 2 and bias -0.2, so byte 64 becomes
    // 64/255 x 2 - 0.2 ≈ 0.302, which is 77.
    const double bias = (static_cast<double>(contrast) - 50.0) * -0.01;
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        double v = c / 255.0 * scale + bias;
        // NaN, for instance from a NaN brightness, maps to 0 before clamping, so the table never
        // holds an undefined conversion.
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        table[static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(v * 255.0));
    }
    return table;
}

}  // namespace

bool IsNeutralUpload(float brightness, float contrast) {
    // Exact float comparison: 50 and 50 give scale 1 and bias 0, the identity table.
    return brightness == 50.0f && contrast == 50.0f;
}

bool IsNeutralLook(const LayerLook& look) {
    return IsNeutralUpload(look.brightness, look.contrast) &&
           AlphaForTransparency(look.transparency) < 0;
}

void MakeUploadPicture(const TexelPicture& texels, const LayerLook& look, TexelPicture& out) {
    const std::array<uint8_t, 256> table = TransferTable(look.brightness, look.contrast);
    const int alpha = AlphaForTransparency(look.transparency);
    const uint8_t* src = texels.Data();
    uint8_t* dst = out.Data();
    for (size_t i = 0; i < TexelPicture::Size(); i += 4) {
        dst[i] = table[src[i]];
        dst[i + 1] = table[src[i + 1]];
        dst[i + 2] = table[src[i + 2]];
        // A negative alpha means no transparency; fully transparent texels stay at 0 so holes
        // remain holes.
        dst[i + 3] = (alpha >= 0 && src[i + 3] != 0) ? static_cast<uint8_t>(alpha) : src[i + 3];
    }
}

bool MakeLayerUploadPicture(const SceneLayer& layer, TexelPicture& out) {
    const TexelPicture* pixels = layer.Pixels();
    if (!pixels)
        return false;
    MakeUploadPicture(*pixels, layer.Look(), out);
    return true;
}

}  // namespace pelorin
