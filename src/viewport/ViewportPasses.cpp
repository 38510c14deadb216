// What the viewport draws: the scene pass (perspective from the camera), the
// plan pass (top view) and the image pass (the current layer flat). Textured
// quads take their colours from the texels under the modulate environment, so
// the current colour goes back to white after every coloured element.
#include <cmath>

#include "BackToFront.h"
#include "GlHeaders.h"
#include "Viewport.h"

namespace pelorin {

namespace {

// The side of a layer quad in world units (512 texels).
constexpr double kQuadSide = 512.0;

void White() {
    glColor3ub(255, 255, 255);
}

void DrawElement(const PlanElement& element) {
    if (element.polygons.empty())
        return;
    glColor3ub(element.colour.r, element.colour.g, element.colour.b);
    for (const PlanPolygon& poly : element.polygons) {
        glBegin(GL_POLYGON);
        for (const PlanPoint& p : poly.points)
            glVertex3d(p.x, p.y, poly.z);
        glEnd();
    }
    White();
}

// The 512 x 512 quad of a layer's texels, reference corner at the origin.
void TexturedSquare(double z) {
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex3d(0, kQuadSide, z);
    glTexCoord2d(1, 1);
    glVertex3d(kQuadSide, kQuadSide, z);
    glTexCoord2d(1, 0);
    glVertex3d(kQuadSide, 0, z);
    glTexCoord2d(0, 0);
    glVertex3d(0, 0, z);
    glEnd();
}

// Plan to world: the reference corner of a layer at plan (x, y), height z.
void PlaceLayer(const SceneLayer& l) {
    glTranslated(10.24 * (static_cast<double>(l.position[0]) - 195.0) - 256.0, l.position[2],
                 Viewport::depthScale * static_cast<double>(l.position[1]));
    glRotated(l.rotation[1], 0, 1, 0);
    glRotated(l.rotation[0], 1, 0, 0);
    glRotated(l.rotation[2], 0, 0, 1);
}

}  // namespace

// ---- scene pass ----------------------------------------------------------------

void Viewport::DrawScenePass() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ApplyCameraTransform();
    if (groundEnabled)
        DrawGround();
    if (layers) {
        for (int index : BackToFrontOrder(*layers)) {
            DrawLayerPass(index, 0);
            DrawLayerPass(index, 1);
        }
    }
    glDisable(GL_BLEND);
    glPopMatrix();
}

void Viewport::DrawLayerPass(int index, int pass) const {
    if (!layers || index < 0 || index >= layers->Count())
        return;
    const SceneLayer& l = *layers->GetLayer(index);
    if (!l.visible)
        return;
    if (l.isSequence) {
        DrawSequenceBackdrop(l);
        return;
    }
    if (pass == 0 && l.isImage) {
        glPushMatrix();
        PlaceLayer(l);
        glScaled(l.scale[0], l.scale[1], 1);
        DrawImageQuad(l);
        glPopMatrix();
    } else if (pass == 1 && !l.isImage) {
        glPushMatrix();
        PlaceLayer(l);
        glScaled(50, 50, 1);
        glScaled(l.scale[0], l.scale[1], 1);
        DrawText(l);
        glPopMatrix();
    }
}

void Viewport::DrawImageQuad(const SceneLayer& l) const {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureFor(l));
    TexturedSquare(0);
    glDisable(GL_TEXTURE_2D);
}

void Viewport::DrawText(const SceneLayer& l) const {
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glColor3ub(l.colour.r, l.colour.g, l.colour.b);
    if (fontListBase) {
        // Only codes 0..127 have lists; the others draw nothing (a name past
        // the font's lists could belong to something else).
        std::string codes;
        codes.reserve(l.text.size());
        for (char c : l.text)
            if (static_cast<unsigned char>(c) < 128)
                codes.push_back(c);
        glListBase(fontListBase);
        glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
    }
    White();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

// A backdrop that ignores the camera: the camera transform is undone, and the
// quad grows with its depth so that it covers the same part of the view.
void Viewport::DrawSequenceBackdrop(const SceneLayer& l) const {
    glPushMatrix();
    UndoCameraTransform();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureFor(l));
    const double y = l.position[1];
    const double k = 0.02 * y;
    const double z = depthScale * y;
    glScaled(k, k, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex3d(-256, 256, z);
    glTexCoord2d(1, 1);
    glVertex3d(256, 256, z);
    glTexCoord2d(1, 0);
    glVertex3d(256, -256, z);
    glTexCoord2d(0, 0);
    glVertex3d(-256, -256, z);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

void Viewport::DrawGround() const {
    const float span = 2000.0f * groundSize;
    const float tile = span / groundCount;
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, kGroundTexture);
    glBegin(GL_QUADS);
    // Each tile's corners are its neighbours' corners: no seam between tiles
    // whatever the tile size (whole units would leave gaps of up to one).
    for (int i = 0; i < groundCount; ++i) {
        for (int j = 0; j < groundCount; ++j) {
            const double x0 = i * static_cast<double>(tile) - span / 2.0;
            const double x1 = (i + 1) * static_cast<double>(tile) - span / 2.0;
            const double z0 = -j * static_cast<double>(tile);
            const double z1 = -(j + 1) * static_cast<double>(tile);
            glTexCoord2d(0, 1);
            glVertex3d(x0, 0, z1);
            glTexCoord2d(1, 1);
            glVertex3d(x1, 0, z1);
            glTexCoord2d(1, 0);
            glVertex3d(x1, 0, z0);
            glTexCoord2d(0, 0);
            glVertex3d(x0, 0, z0);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// ---- plan pass -------------------------------------------------------------------

void Viewport::DrawPlanPass() {
    BeginProjection(false, false, 0, 0, static_cast<int>(width), static_cast<int>(height));
    const PlanCamera camera = Camera();
    const std::vector<PlanLayer> plan = PlanLayers();

    // The camera group: cone, sequence markers and fixed point, placed with
    // the camera (the geometry carries the turn or the travel).
    for (const PlanElement& e : CameraCone(camera, height))
        DrawElement(e);
    for (const PlanLayer& l : plan)
        DrawElement(SequenceMarker(l, camera));
    DrawElement(FixedPointMarker(camera));

    glColor3ub(50, 50, 50);
    glBegin(GL_LINE_STRIP);
    for (const PlanPoint& p : PreviewFrame(width, height))
        glVertex3d(p.x, p.y, 11);
    glEnd();
    White();

    for (size_t i = 0; i < plan.size(); ++i) {
        const Rgb8 colour =
            static_cast<int>(i) == pickedBar ? Rgb8{200, 100, 100} : Rgb8{100, 100, 100};
        DrawElement(LayerBar(plan[i], colour));
        DrawElement(LayerEndHandle(plan[i]));
        DrawElement(HeightDiamond(plan[i]));
    }

    DrawThumbnail();
    White();
    glPopMatrix();
}

// The layer grabbed last, small, at the right of the plan, framed by two
// white strips.
void Viewport::DrawThumbnail() {
    const int shown = pickedHandle >= 0 ? pickedHandle : pickedBar;
    if (shown < 0 || !layers || shown >= layers->Count())
        return;
    glPushMatrix();
    glTranslated(width / 2.0, height / 2.0, 0);
    glTranslated(-256, -256, 0);
    glScaled(0.2, 0.2, 0.2);
    glTranslated(2200, 100, 0);
    const SceneLayer& l = *layers->GetLayer(shown);
    if (!l.visible) {  // a hidden layer is drawn in no pass
        glPopMatrix();
        return;
    }
    if (l.isImage) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    DrawLayerFlat(l);
    glDisable(GL_BLEND);
    White();
    glBegin(GL_LINE_STRIP);
    glVertex3d(-70, 492, 11);
    glVertex3d(-50, 512, 11);
    glVertex3d(-50, 0, 11);
    glVertex3d(-70, 20, 11);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(20, 582, 11);
    glVertex3d(0, 562, 11);
    glVertex3d(512, 562, 11);
    glVertex3d(492, 582, 11);
    glEnd();
    glPopMatrix();
}

// A layer flat in the picture frame: the texels on the 512 x 512 square, or
// the text at a height of 50 units per em.
void Viewport::DrawLayerFlat(const SceneLayer& l) const {
    if (l.isImage) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, TextureFor(l));
        TexturedSquare(10);
        glDisable(GL_TEXTURE_2D);
    } else {
        glPushMatrix();
        glTranslated(50, height / 2.0, 10);
        glScaled(50, 50, 1);
        DrawText(l);
        glPopMatrix();
    }
}

// ---- image pass ------------------------------------------------------------------

void Viewport::DrawImagePass() {
    BeginProjection(false, false, 0, 0, static_cast<int>(width), static_cast<int>(height));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The grid is fixed to the view, not to the picture.
    glColor4ub(155, 155, 155, 255);
    glBegin(GL_LINES);
    for (int x = -5000; x < 5000; x += 20) {
        glVertex3d(x, -5000, -2);
        glVertex3d(x, 5000, -1.1);
    }
    for (int y = -5000; y < 5000; y += 20) {
        glVertex3d(-5000, y, -1.1);
        glVertex3d(5000, y, -1.1);
    }
    for (int x = -4960; x < 4960; x += 160) {
        glVertex3d(x, -5000, -1);
        glVertex3d(x, 5000, -1);
    }
    for (int y = -4960; y < 4960; y += 160) {
        glVertex3d(-5000, y, -1);
        glVertex3d(5000, y, -1);
    }
    glEnd();
    glColor4ub(255, 255, 255, 255);

    if (tools.painting) {
        const int half = static_cast<int>(tools.brushSize * tools.view.imageZoom) / 2;
        const int fromBottom = static_cast<int>(height) - pointerY;
        glBegin(GL_QUADS);
        glVertex3i(pointerX - half, fromBottom - half, 15);
        glVertex3i(pointerX + half, fromBottom - half, 15);
        glVertex3i(pointerX + half, fromBottom + half, 15);
        glVertex3i(pointerX - half, fromBottom + half, 15);
        glEnd();
    }

    // The picture's square starts on a whole pixel (the integer halves the
    // pointer is measured with), so each texel at zoom 1 is one pixel, drawn
    // under the pointer that reads it, not spread over two.
    glTranslated(static_cast<int>(width) / 2, static_cast<int>(height) / 2, 0);
    glScaled(tools.view.imageZoom, tools.view.imageZoom, 1);
    glTranslated(-256, -256, 0);
    glTranslated(tools.view.imagePanX, tools.view.imagePanY, 0);
    if (layers && layers->Count() > 0 && tools.currentLayer >= 0) {
        const SceneLayer& l = *layers->GetLayer(tools.currentLayer);
        if (l.visible)  // a hidden layer is drawn in no pass
            DrawLayerFlat(l);
    }
    glTranslated(0, 0, 1);
    if (!tools.painting) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, kSelectionMaskTexture);
        TexturedSquare(10);
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_BLEND);
    glPopMatrix();
}

}  // namespace pelorin
