#pragma once
// Scenes for the renderer tests: layers whose texels the test paints itself,
// and the frame they give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "GlTestSupport.h"
#include "LayerList.h"
#include "StdImage.h"
#include "Viewport.h"

namespace pelorin::test {

// A small picture file any image layer can be made from.
inline const std::string& SeedPicture() {
    static const std::string path = [] {
        const std::string p = ::testing::TempDir() + "/viewport_seed.bmp";
        CImage seed(8, 8, 24, 0x808080);
        seed.Save(p);
        return p;
    }();
    return path;
}

// Adds an image layer at plan (x, y), height z, with texels from paint(row,
// column) (rows from the bottom). Returns its index.
inline int AddPaintedLayer(LayerList& layers, float x, float y, float z,
                           const std::function<Rgba(int, int)>& paint) {
    EXPECT_EQ(layers.AddLayer(SeedPicture(), SeedPicture(), 512, 512, LAYER_IMAGE), 0);
    const int index = layers.Count() - 1;
    SceneLayer& l = *layers.GetLayer(index);
    l.position = {x, y, z};
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c)
            l.Pixels()->Set(r, c, paint(r, c));
    return index;
}

inline Rgba Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r, g, b, a};
}

// A viewport on the shared offscreen target with its context made.
struct GlViewport {
    LayerList layers;
    Viewport viewport{SharedTarget(), kTestWidth, kTestHeight, &layers};
    GlViewport() { EXPECT_TRUE(viewport.CreateContext()); }

    CImage Frame(int mode = VIEW_3D) {
        for (int i = 0; i < layers.Count(); ++i)
            viewport.CreateLayerTexture(i);
        viewport.SetViewMode(mode);
        viewport.Render();
        CImage frame;
        EXPECT_TRUE(viewport.ReadScreen(frame));
        // PELORIN_VIEWPORT_DUMP=dir keeps every frame for a look.
        if (const char* dir = std::getenv("PELORIN_VIEWPORT_DUMP")) {
            static int n = 0;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            frame.Save(std::string(dir) + "/" + info->name() + "_" + std::to_string(n++) + ".bmp");
        }
        return frame;
    }
};

// Pixel (x, y) of a frame (y from the top) as r, g, b.
struct Pixel {
    int r, g, b;
};
inline Pixel At(const CStdImage& frame, int x, int y) {
    const uint32_t v = frame.GetPixelFast(x, y);
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
            static_cast<int>(v & 255)};
}
inline bool Near(Pixel p, int r, int g, int b, int tolerance = 2) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

// Pixels from the view centre to an edge of the view in the 48-degree
// perspective: f = (height / 2) / tan(24 degrees).
inline double FocalPixels() {
    return (kTestHeight / 2.0) / std::tan(24.0 * M_PI / 180.0);
}

}  // namespace pelorin::test
