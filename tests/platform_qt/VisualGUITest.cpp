// The image painter: palette and colour pictures, orientation, solid blocks
// when scaled, and nothing drawn for an empty picture.
#include <gtest/gtest.h>

#include <QPainter>

#include "QtTestApp.h"
#include "VisualGUI.h"

namespace {

// The fill colour 1, 2, 3 marks every pixel that the painter has left untouched.
QImage Surface(int w, int h, QRgb fill = qRgb(1, 2, 3)) {
    QImage s(w, h, QImage::Format_RGB32);
    s.fill(fill);
    return s;
}

// The painter is ended before the image is returned, so all drawing has finished. Show's result
// goes to shown when one is passed.
QImage Paint(const CStdImage& picture, int w, int h, double scale = 1.0, bool* shown = nullptr) {
    QImage s = Surface(w, h);
    QPainter painter(&s);
    CVisualGUI gui(picture);
    const bool ok = gui.Show(painter, 1, scale, 0, 0);
    painter.end();
    if (shown)
        *shown = ok;
    return s;
}

// An 8-bit picture with no palette set draws as grey: value x * 17 runs from 0 to 255 over the 16
// columns.
TEST(VisualGUI, GreyPalettePictureDrawsInGrey) {
    CStdImage grey(16, 4, 8);  // 256-entry grey palette
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y)
            grey.SetPixelFast(x, y, uint32_t(x * 17));
    bool shown = false;
    const QImage s = Paint(grey, 16, 4, 1.0, &shown);
    EXPECT_TRUE(shown);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(s.pixel(x, 2), qRgb(x * 17, x * 17, x * 17)) << x;
}

// Palette entries are read as 0x00RRGGBB. In the 1-bit picture, the one set pixel takes the second
// entry and the rest take the first.
TEST(VisualGUI, PalettePicturesDrawThroughTheirPalette) {
    CStdImage eight(3, 1, 8);
    eight.SetPalette({0x00FF0000u, 0x0000FF00u, 0x000000FFu});
    for (int x = 0; x < 3; ++x)
        eight.SetPixelFast(x, 0, uint32_t(x));
    const QImage s = Paint(eight, 3, 1);
    EXPECT_EQ(s.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(s.pixel(2, 0), qRgb(0, 0, 255));

    CStdImage one(10, 1, 1);
    one.SetPalette({0x00102030u, 0x00F0E0D0u});
    one.SetPixelFast(9, 0, 1);
    const QImage t = Paint(one, 10, 1);
    EXPECT_EQ(t.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(t.pixel(9, 0), qRgb(0xF0, 0xE0, 0xD0));
}

// Row 0 of the container must land on the top row of the surface, not at the bottom. Pixels
// outside the 5 x 3 picture stay as filled.
TEST(VisualGUI, ColourPictureWithTopRowAtTheTop) {
    // Odd width: rows are padded in the container.
    CStdImage rgb(5, 3, 24, 0x00000000u);
    for (int x = 0; x < 5; ++x)
        rgb.SetPixelFast(x, 0, 0x00FF8040u);  // top row
    rgb.SetPixelFast(4, 2, 0x0012ABCDu);      // bottom-right
    const QImage s = Paint(rgb, 8, 8);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(s.pixel(x, 0), qRgb(0xFF, 0x80, 0x40));
    EXPECT_EQ(s.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(4, 2), qRgb(0x12, 0xAB, 0xCD));
    EXPECT_EQ(s.pixel(5, 0), qRgb(1, 2, 3));  // outside the picture: untouched
    EXPECT_EQ(s.pixel(0, 3), qRgb(1, 2, 3));
}

TEST(VisualGUI, ScaledPixelsAreSolidBlocksNeverBlended) {
    // Alternate black and white columns, as in an interleaved picture.
    CStdImage stripes(4, 2, 8);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            stripes.SetPixelFast(x, y, (x & 1) ? 255 : 0);
    // At 2.5 times, 4 x 2 pixels cover 10 x 5. Pixel (9, 4) maps to column 3, which is odd and
    // therefore white.
    const QImage s = Paint(stripes, 20, 10, 2.5);  // destination trunc(10) x trunc(5)
    for (int x = 0; x < 10; ++x) {
        const QRgb c = s.pixel(x, 3);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x;
        EXPECT_EQ(c, s.pixel(x, 0)) << x;
    }
    EXPECT_EQ(s.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(9, 4), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(10, 0), qRgb(1, 2, 3));
    EXPECT_EQ(s.pixel(0, 5), qRgb(1, 2, 3));
}

// Drawing is refused in three cases: an empty picture, a viewer bound to no picture, and a painter
// that has been ended. In each case Show reports false, and the surface is not changed.
TEST(VisualGUI, EmptyPictureDrawsNothingAndReturnsFalse) {
    bool shown = true;
    const QImage s = Paint(CStdImage(), 6, 6, 1.0, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(s, Surface(6, 6));

    CVisualGUI unbound;
    QImage t = Surface(2, 2);
    QPainter painter(&t);
    EXPECT_FALSE(unbound.Show(painter));
    painter.end();
    CStdImage picture(2, 2, 24);
    EXPECT_FALSE(CVisualGUI(picture).Show(painter));  // painter no longer active
}

// The wrapped image must point at the container's own bytes. The grey one carries a 256-entry
// colour table, and an empty container gives a null image.
TEST(VisualGUI, ColourAndGreyPicturesAreWrappedWithoutCopying) {
    CStdImage rgb(7, 3, 24);
    CStdImage grey(7, 3, 8);
    EXPECT_EQ(pelorin::ContainerAsQImage(rgb).constBits(), rgb.Data());
    EXPECT_EQ(pelorin::ContainerAsQImage(grey).constBits(), grey.Data());
    EXPECT_EQ(pelorin::ContainerAsQImage(grey).colorCount(), 256);
    EXPECT_TRUE(pelorin::ContainerAsQImage(CStdImage()).isNull());
}

}  // namespace
