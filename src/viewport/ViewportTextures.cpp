// The viewport's textures, its text font, the frame read-back and the texel
// tools of the image view (each uploads what it changed).
#include <algorithm>
#include <cmath>

#include "FrameReadback.h"
#include "GlHeaders.h"
#include "UploadPicture.h"
#include "Viewport.h"

namespace pelorin {

namespace {

// Sends 512 x 512 RGBA texels to the bound texture with every pixel-store and
// pixel-transfer value at its default, and leaves those values as they were:
// nothing of one upload reaches another.
void SendTexelsToBoundTexture(const TexelPicture& texels, bool create) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (create)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexelSide, kTexelSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.Data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTexelSide, kTexelSide, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.Data());
    glPopAttrib();
    glPopClientAttrib();
}

bool TextureHasStorage(unsigned id) {
    if (!id || !glIsTexture(id))
        return false;
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    return w == kTexelSide;
}

}  // namespace

void Viewport::SendTexels(const TexelPicture& texels, bool create) {
    SendTexelsToBoundTexture(texels, create);
    ++m_textureUploads;
}

// ---- textures ------------------------------------------------------------------

void Viewport::CreateLayerTexture(int index) {
    if (!MakeCurrent() || !layers || index < 0 || index >= layers->Count())
        return;
    SceneLayer& l = *layers->GetLayer(index);
    const TexelPicture* texels = l.Pixels();
    // A clone shares its source's texture (the name lives with the shared
    // texels); a layer that has one already only needs its texels again.
    if (!texels || !l.isImage || l.isClone)
        return;
    if (l.TextureId() != 0) {
        UploadLayerTexels(index);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GLuint id = 0;
    glGenTextures(1, &id);
    l.SetTextureId(id);
    glBindTexture(GL_TEXTURE_2D, id);
    if (IsNeutralUpload(l.brightness, l.contrast)) {
        SendTexels(*texels, true);
    } else {
        MakeLayerUploadPicture(l, m_uploadScratch);
        SendTexels(m_uploadScratch, true);
    }
}

void Viewport::ReleaseUnusedTextures(const std::vector<unsigned>& names) {
    if (!MakeCurrent())
        return;
    for (unsigned name : names) {
        if (name == 0 || name == kGroundTexture || name == kSelectionMaskTexture)
            continue;
        bool used = false;
        for (int i = 0; layers && i < layers->Count() && !used; ++i)
            used = layers->GetLayer(i)->TextureId() == name;
        if (!used && glIsTexture(name))
            glDeleteTextures(1, &name);
    }
}

void Viewport::UploadLayerTexels(int index) {
    if (!MakeCurrent() || !layers || index < 0 || index >= layers->Count())
        return;
    SceneLayer& l = *layers->GetLayer(index);
    const TexelPicture* texels = l.Pixels();
    if (!texels || !l.isImage)
        return;
    if (l.TextureId() == 0) {
        CreateLayerTexture(index);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, l.TextureId());
    const bool create = !TextureHasStorage(l.TextureId());
    glBindTexture(GL_TEXTURE_2D, l.TextureId());
    if (IsNeutralUpload(l.brightness, l.contrast)) {
        SendTexels(*texels, create);
    } else {
        MakeLayerUploadPicture(l, m_uploadScratch);
        SendTexels(m_uploadScratch, create);
    }
}

int Viewport::UploadLayerTexture(int index) {
    UploadLayerTexels(index);
    return Render();
}

bool Viewport::LoadGroundTexture(const std::string& path) {
    const bool loaded = groundLayer.LoadImage(path, kTexelSide, kTexelSide);
    // On failure the previous picture goes up again, so the ground stays.
    LoadGroundPicture();
    return loaded;
}

void Viewport::LoadGroundPicture() {
    if (!MakeCurrent())
        return;
    glBindTexture(GL_TEXTURE_2D, kGroundTexture);
    groundLayer.SetTextureId(kGroundTexture);
    if (const TexelPicture* texels = groundLayer.Pixels())
        SendTexels(*texels, true);
}

void Viewport::UploadSelectionMask() {
    if (!MakeCurrent())
        return;
    glBindTexture(GL_TEXTURE_2D, kSelectionMaskTexture);
    SendTexels(tools.mask.Picture(), !TextureHasStorage(kSelectionMaskTexture));
}

void Viewport::ShowSequenceFrame(int frame) {
    if (!layers)
        return;
    for (int index : layers->SetSequenceFrame(frame))
        UploadLayerTexels(index);
}

// ---- text font -------------------------------------------------------------------

void Viewport::BuildFont(const std::string& face, int depth) {
    fontFace = face.substr(0, 31);
    textDepth = depth;
    if (!MakeCurrent())
        return;
    FontRequest request;
    request.face = fontFace;
    request.depth = depth;
    request.bold = fontBold;
    request.italic = fontItalic;
    request.underline = fontUnderline;
    fontListBase = BuildOutlineFont(fontListBase, request);
}

void Viewport::ChangeTextDepth(float delta) {
    textDepth += static_cast<int>(delta);
    BuildFont(fontFace, textDepth);
}

void Viewport::SetFontFace(const std::string& face) {
    BuildFont(face, textDepth);
}

void Viewport::SetFontStyle(bool bold, bool italic, bool underline) {
    fontBold = bold;
    fontItalic = italic;
    fontUnderline = underline;
    BuildFont(fontFace, textDepth);
}

// ---- frame read-back -----------------------------------------------------------

bool Viewport::ReadScreen(CStdImage& picture) {
    if (!MakeCurrent()) {
        picture.Empty();
        return false;
    }
    glFinish();
    // The frame buffer holds device pixels.
    return ReadFrame(static_cast<int>(std::lround(static_cast<int>(width) * m_pixelRatio)),
                     static_cast<int>(std::lround(static_cast<int>(height) * m_pixelRatio)),
                     picture);
}

bool Viewport::SaveScreen(const std::string& path) {
    CImage picture;
    if (!ReadScreen(picture))
        return false;
    return picture.Save(path);
}

// ---- texel tools -----------------------------------------------------------------

void Viewport::PaintAt(int x, int y, int w, int h, Rgb colour, int mode) {
    tools.PaintAt(x, y, w, h, colour, mode);
    UploadLayerTexture(tools.currentLayer);
}

bool Viewport::PickColourAt(int x, int y, Rgb& colour) {
    return tools.PickColourAt(x, y, colour);
}

void Viewport::SetImageZoom(float zoom) {
    tools.view.imageZoom = std::max(zoom, 0.05f);
}

void Viewport::SelectByColour(int index) {
    const bool local = tools.localSelection;
    tools.SelectByColour(index);
    if (!local)
        UploadLayerTexture(tools.currentLayer);
    UploadSelectionMask();
}

void Viewport::InvertSelection(int index) {
    tools.InvertSelection(index);
    UploadSelectionMask();
}

void Viewport::FillSelection(int index, const Rgba& rgba) {
    if (tools.FillSelection(index, rgba))
        UploadLayerTexels(index);
    UploadSelectionMask();
}

void Viewport::MirrorLayer(int index) {
    if (tools.MirrorLayer(index))
        UploadLayerTexels(index);
}

void Viewport::RotateLayer(int index) {
    if (tools.RotateLayer(index))
        UploadLayerTexels(index);
}

void Viewport::SetTransparency(int index, int v) {
    if (tools.SetTransparency(index, v))
        UploadLayerTexels(index);
}

void Viewport::SetBrightness(int index, float v) {
    if (tools.SetBrightness(index, v))
        UploadLayerTexels(index);
}

void Viewport::SetContrast(int index, float v) {
    if (tools.SetContrast(index, v))
        UploadLayerTexels(index);
}

bool Viewport::Undo(int index) {
    if (!tools.Undo(index))
        return false;
    UploadLayerTexels(index);
    return true;
}

bool Viewport::ReloadLayer(int index) {
    if (!layers || index < 0 || index >= layers->Count())
        return false;
    const bool ok = layers->GetLayer(index)->Reload();
    if (ok)
        UploadLayerTexels(index);
    return ok;
}

bool Viewport::SaveLayerImage(int index, const std::string& path) {
    if (!layers || index < 0 || index >= layers->Count())
        return false;
    SceneLayer& l = *layers->GetLayer(index);
    if (!l.isImage || !l.Pixels())
        return false;
    l.name = path;
    return l.SaveBmp(path);
}

}  // namespace pelorin
