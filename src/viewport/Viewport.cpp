// The viewport's object: context, frame, projection, camera, setters, picks
// and drags. The passes are in ViewportPasses.cpp, textures, text and texel
// tools in ViewportTextures.cpp.
#include "Viewport.h"

#include <cmath>

#include "BackToFront.h"
#include "GlHeaders.h"
#include "UserMessages.h"

namespace pelorin {

Viewport::Viewport(RenderSurface* surface, float w, float h, LayerList* layerList)
    : width(w), height(h), layers(layerList), tools(layerList), m_surface(surface) {
    tools.ClearSelection();
}

Viewport::~Viewport() {
    // Textures and display lists go with the context, which the surface owns.
}

bool Viewport::MakeCurrent() {
    if (!m_contextReady || !m_surface)
        return false;
    if (!m_surface->MakeCurrent().empty())
        return false;
    // The surface binds its own frame buffer; an offscreen render takes it over.
    if (m_offscreen)
        m_offscreen->Bind();
    return true;
}

bool Viewport::CreateContext() {
    if (!m_surface) {
        ShowUserMessage("Unable to get DC");
        return false;
    }
    const std::string failure = m_surface->MakeCurrent();
    if (!failure.empty()) {
        ShowUserMessage(failure);
        return false;
    }
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    m_contextReady = true;
    // The fixed names exist from here on, so generated names never take them.
    glBindTexture(GL_TEXTURE_2D, kGroundTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    UploadSelectionMask();
    // A ground loaded before the context existed goes up now.
    if (groundLayer.Pixels())
        LoadGroundPicture();
    return true;
}

void Viewport::SetSize(float w, float h) {
    if (m_offscreen) {  // the window changed while the views are rendered
        m_ownWidth = w;
        m_ownHeight = h;
        return;
    }
    width = w;
    height = h;
}

void Viewport::SetDevicePixelRatio(float ratio) {
    const float r = ratio > 0 ? ratio : 1.0f;
    if (m_offscreen)
        m_ownRatio = r;
    else
        m_pixelRatio = r;
}

bool Viewport::BeginOffscreen(int w, int h) {
    if (m_offscreen || !MakeCurrent())
        return false;
    auto frame = std::make_unique<FrameBuffer>();
    if (!frame->Create(w, h)) {
        MakeCurrent();  // back to the surface's own frame buffer
        return false;
    }
    m_offscreen = std::move(frame);
    m_ownWidth = width;
    m_ownHeight = height;
    m_ownRatio = m_pixelRatio;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    m_pixelRatio = 1.0f;
    return true;
}

void Viewport::EndOffscreen() {
    if (!m_offscreen)
        return;
    if (m_surface && m_surface->MakeCurrent().empty())
        m_offscreen->Release();
    else
        m_offscreen->Abandon();
    m_offscreen.reset();
    width = m_ownWidth;
    height = m_ownHeight;
    m_pixelRatio = m_ownRatio;
    // The surface binds its own frame buffer again.
    MakeCurrent();
}

int Viewport::Render() {
    if (!MakeCurrent())
        return 1;
    DrawFrame();
    if (m_offscreen)
        glFinish();  // the frame stays in the offscreen buffer for reading
    else
        m_surface->Present();
    return 1;
}

void Viewport::DrawFrame() {
    if (!m_contextReady)
        return;
    PrepareCloneTextures();
    switch (viewMode) {
        case VIEW_IMAGE:
            glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawImagePass();
            break;
        case VIEW_2D:
            glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawPlanPass();
            BeginProjection(true, false, kPreviewLeft, kPreviewBottom,
                            static_cast<int>(0.4 * width), static_cast<int>(0.4 * height));
            DrawScenePass();
            break;
        case VIEW_3D:
            glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            BeginProjection(true, false, 0, 0, static_cast<int>(width), static_cast<int>(height));
            DrawScenePass();
            break;
        default:  // VIEW_WEBCAM: the webcam preview covers the view
            break;
    }
}

void Viewport::BeginProjection(bool perspective, bool pick, int x, int y, int w, int h) {
    if (height == 0)
        return;
    if (pick) {
        glSelectBuffer(static_cast<GLsizei>(selectBuffer.size()), selectBuffer.data());
        glRenderMode(GL_SELECT);
    }
    glLoadIdentity();
    // Everything is laid out in view pixels; only the frame buffer counts
    // device pixels.
    const double r = m_pixelRatio;
    auto device = [r](int v) { return static_cast<GLint>(std::lround(v * r)); };
    glViewport(device(x), device(y), device(w), device(h));
    glGetIntegerv(GL_VIEWPORT, viewportRect.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (pick)
        gluPickMatrix(pointerX * r, (static_cast<double>(height) - pointerY) * r, 4 * r, 4 * r,
                      viewportRect.data());
    if (perspective)
        gluPerspective(48.0, static_cast<double>(width) / height, 1.0, 5000.0);
    else
        glOrtho(0, width, 0, height, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

// The scene moves, the eye stays: first the height offset, then the turn
// about the fixed point or the sideways travel.
void Viewport::ApplyCameraTransform() const {
    const double p = previewPosition, d = fixedPointDistance;
    glTranslated(0, 20.0 * cameraHeight - 180.0, 0);
    if (orbitMode) {
        glTranslated(0, 0, -10.0 * d);
        glRotated(-0.1 * viewAngle * p, 0, 1, 0);
        glTranslated(0, 0, 10.0 * d);
    } else {
        glTranslated(-10.0 * travelScale * p, 0, 0);
    }
}

void Viewport::UndoCameraTransform() const {
    const double p = previewPosition, d = fixedPointDistance;
    glTranslated(0, 180.0 - 20.0 * cameraHeight, 0);
    if (orbitMode) {
        glTranslated(0, 0, -10.0 * d);
        glRotated(0.1 * viewAngle * p, 0, 1, 0);
        glTranslated(0, 0, 10.0 * d);
    } else {
        glTranslated(10.0 * travelScale * p, 0, 0);
    }
}

void Viewport::SetBackgroundColour(int r, int g, int b) {
    backgroundColour = {static_cast<float>(r) / 256.0f, static_cast<float>(g) / 256.0f,
                        static_cast<float>(b) / 256.0f};
    Render();
}

void Viewport::SetPreviewPosition(float v) {
    previewPosition = static_cast<float>(static_cast<double>(v) * 0.1 - 5.0);
}

void Viewport::SetCameraHeight(float v) {
    cameraHeight = static_cast<float>(static_cast<double>(v) * 0.2 - 5.0);
}

void Viewport::SetTravelScale(int v) {
    travelScale = static_cast<float>(v * 5 * 0.01 + 1.0);
}

void Viewport::SetPickPosition(int x, int y) {
    pointerX = x;
    pointerY = y;
}

void Viewport::SetMousePosition(int x, int y) {
    pointerX = x;
    pointerY = y;
}

bool Viewport::InPreview(int x, int y) const {
    const double fromBottom = static_cast<double>(height) - y;
    return x > kPreviewLeft && x < kPreviewLeft + 0.4 * width && fromBottom > kPreviewBottom &&
           fromBottom < kPreviewBottom + 0.4 * height;
}

bool Viewport::FixedPointViewX(double& x) {
    if (!MakeCurrent() || height == 0 || width == 0)
        return false;
    // The frame's own projection and camera, read back rather than restated.
    BeginProjection(true, false, 0, 0, static_cast<int>(width), static_cast<int>(height));
    ApplyCameraTransform();
    std::array<GLdouble, 16> model{}, projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glPopMatrix();
    // In view pixels, whatever the device pixels of the surface.
    const std::array<GLint, 4> view{0, 0, static_cast<GLint>(width), static_cast<GLint>(height)};
    // Plan x 220 is world x 0; the point's height does not move it sideways.
    const double depth = depthScale * fixedPointDistance;
    // A fixed point on or behind the camera's near plane is drawn nowhere.
    const double eyeZ = model[10] * depth + model[14];
    if (!(eyeZ < -1.0))
        return false;
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(0.0, 0.0, depth, model.data(), projection.data(), view.data(), &wx, &wy, &wz) !=
        GL_TRUE)
        return false;
    x = wx;
    return std::isfinite(x);
}

PlanCamera Viewport::Camera() const {
    PlanCamera c;
    c.orbit = orbitMode != 0;
    c.previewPosition = previewPosition;
    c.viewAngle = viewAngle;
    c.travelScale = travelScale;
    c.fixedPointDistance = fixedPointDistance;
    return c;
}

std::vector<PlanLayer> Viewport::PlanLayers() const {
    std::vector<PlanLayer> out;
    const int n = layers ? layers->Count() : 0;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const SceneLayer* l = layers->GetLayer(i);
        PlanLayer p;
        p.x = l->position[0];
        p.y = l->position[1];
        p.ry = l->rotation[1];
        p.sx = l->scale[0];
        p.visible = l->visible != 0;
        p.isSequence = l->isSequence != 0;
        p.handleScales = l->handleScales != 0;
        out.push_back(p);
    }
    return out;
}

// ---- picking in the plan ---------------------------------------------------

PickBox Viewport::PickBoxAtPointer() const {
    return {static_cast<double>(pointerX), static_cast<double>(height) - pointerY};
}

// The plan elements are plain geometry: the hit test runs on it directly, with
// the 4 x 4 pixel box a pick matrix would clip to, so a pick needs no context.
int Viewport::PlanPickAt(PlanPick kind) const {
    if (height == 0)
        return -1;
    const std::vector<PlanLayer> plan = PlanLayers();
    return FirstHit(plan, kind, Camera(), PickBoxAtPointer());
}

void Viewport::PickLayerBar() {
    const int hit = PlanPickAt(PlanPick::Bar);
    pickedBar = hit;
    if (hit >= 0)
        pickedHeightHandle = -1;
    Render();
}

void Viewport::PickLayerHandle() {
    const int hit = PlanPickAt(PlanPick::EndHandle);
    pickedHandle = hit;
    if (hit >= 0)
        pickedHeightHandle = -1;
    Render();
}

void Viewport::PickHeightHandle() {
    pickedHeightHandle = PlanPickAt(PlanPick::HeightDiamond);
    Render();
}

void Viewport::PickSequenceMarker() {
    const int hit = PlanPickAt(PlanPick::SequenceMarker);
    pickedSequenceMarker = hit;
    if (hit >= 0)
        pickedHeightHandle = pickedHandle = pickedBar = -1;
    Render();
}

void Viewport::PickFixedPoint() {
    const bool hit = height != 0 && Hits(FixedPointMarker(Camera()), PickBoxAtPointer());
    pickedFixedPoint = hit ? 1 : -1;
    if (hit)
        pickedHeightHandle = pickedHandle = pickedBar = -1;
    Render();
}

// Through the selection mode of OpenGL: the layers are drawn nearest first, so
// the first hit record names the nearest layer under the pointer.
void Viewport::PickInPreview() {
    if (!MakeCurrent() || !layers)
        return;
    BeginProjection(true, true, kPreviewLeft, kPreviewBottom, static_cast<int>(0.4 * width),
                    static_cast<int>(0.4 * height));
    if (height == 0) {  // no projection was set up, and no selection mode
        pickedHeightHandle = pickedBar = pickedFixedPoint = pickedHandle = pickedSequenceMarker =
            -1;
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glInitNames();
    glPushName(0xFFFFFFFFu);
    ApplyCameraTransform();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<int> order = BackToFrontOrder(*layers);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        glLoadName(static_cast<GLuint>(*it));
        DrawLayerPass(*it, 0);
        DrawLayerPass(*it, 1);
    }
    glDisable(GL_BLEND);
    glPopMatrix();
    // A full buffer reports -1 but still holds the first records.
    const GLint hits = glRenderMode(GL_RENDER);
    // A click in the preview grabs what is under it there and nothing that an
    // earlier click grabbed in the plan, so the next drag moves only that.
    pickedBar = pickedFixedPoint = pickedHandle = pickedSequenceMarker = -1;
    if (hits != 0 && selectBuffer[0] >= 1)
        pickedHeightHandle = static_cast<int>(selectBuffer[3]);
    else
        pickedHeightHandle = -1;
    glFinish();
}

void Viewport::ToggleHandleMode() {
    if (pickedBar >= 0 && layers && pickedBar < layers->Count()) {
        SceneLayer* l = layers->GetLayer(pickedBar);
        l->handleScales = l->handleScales ? 0 : 1;
    }
    pickedBar = -1;
}

// ---- dragging -----------------------------------------------------------------

namespace {
SceneLayer* LayerOrNull(LayerList* layers, int index) {
    if (!layers || index < 0 || index >= layers->Count())
        return nullptr;
    return layers->GetLayer(index);
}
}  // namespace

void Viewport::DragPicked(float dx, float dy) {
    if (SceneLayer* l = pickedBar >= 0 ? LayerOrNull(layers, pickedBar) : nullptr) {
        l->position[0] += dx;
        l->position[1] += dy;
    }
    if (SceneLayer* l =
            pickedHeightHandle >= 0 ? LayerOrNull(layers, pickedHeightHandle) : nullptr) {
        l->position[0] += dx;
        l->position[2] += 5 * dy;
    }
    if (pickedFixedPoint >= 0)
        fixedPointDistance += static_cast<int>(dy);
    if (SceneLayer* l =
            pickedSequenceMarker >= 0 ? LayerOrNull(layers, pickedSequenceMarker) : nullptr)
        l->position[1] += dy;
}

void Viewport::DragPickedVertical(float dx, float dy) {
    if (SceneLayer* l = pickedBar >= 0 ? LayerOrNull(layers, pickedBar) : nullptr) {
        l->position[0] += dx;
        l->position[2] += dy;
    }
    if (SceneLayer* l =
            pickedHeightHandle >= 0 ? LayerOrNull(layers, pickedHeightHandle) : nullptr) {
        l->position[0] += dx;
        l->position[2] += dy;
    }
    if (pickedFixedPoint >= 0)
        fixedPointDistance += static_cast<int>(dy);
}

void Viewport::DragHandleScale(float x) {
    SceneLayer* l = pickedHandle >= 0 ? LayerOrNull(layers, pickedHandle) : nullptr;
    if (!l || !l->handleScales)
        return;
    const float s = static_cast<float>((static_cast<double>(x) - l->position[0]) * 0.02);
    l->scale = {s, s, s};
}

void Viewport::DragHandleRotate(float dy) {
    SceneLayer* l = pickedHandle >= 0 ? LayerOrNull(layers, pickedHandle) : nullptr;
    if (!l || l->handleScales)
        return;
    const float a = l->rotation[1] + dy;
    // An image layer must keep facing the camera: it turns strictly between
    // -180 and 0 degrees. Text turns freely.
    if (l->isImage && !(a > -180.0f && a < 0.0f))
        return;
    l->rotation[1] = a;
}

}  // namespace pelorin
