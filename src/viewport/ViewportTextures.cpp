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
    // The client pixel-store and pixel-mode groups are saved before the defaults below are forced,
    // and the two pops at the end put back whatever the caller had set.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    // With no unpack buffer bound, texels.Data() is read as a pointer to client memory and not as
    // an offset into a buffer object.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Scales of 1, biases of 0 and no colour map mean the texels reach the texture unchanged.
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    // Both filters are linear on every upload; the default minifying filter uses mipmaps, and
    // without mipmap levels the texture would be incomplete and draw nothing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // create allocates level 0 with glTexImage2D; otherwise glTexSubImage2D overwrites storage
    // that must already be kTexelSide square.
    if (create)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexelSide, kTexelSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.Data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTexelSide, kTexelSide, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.Data());
    glPopAttrib();
    glPopClientAttrib();
}

// Binds id as a side effect; true only for a texture whose level 0 is kTexelSide wide.
bool TextureHasStorage(unsigned id) {
    if (!id || !glIsTexture(id))
        return false;
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    // A texture that was bound but never given an image reports width 0, so callers then create
    // its storage.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    return w == kTexelSide;
}

}  // namespace

// Every counted upload passes here; TextureUploads reports the total.
void Viewport::SendTexels(const TexelPicture& texels, bool create) {
    SendTexelsToBoundTexture(texels, create);
    ++m_textureUploads;
}

// ---- textures ------------------------------------------------------------------

void Viewport::CreateLayerTexture(int index) {
    if (!MakeCurrent() || !layers || index < 0 || index >= layers->Count())
        return;
    SceneLayer& l = *layers->GetLayer(index);
    // A clone shares its source's texture (the name lives with the shared
    // texels) and makes its own only when its look differs; a layer that has
    // one already only needs its texels again.
    if (!l.Pixels() || !l.isImage || l.isClone)
        return;
    // A layer that already has a texture sends its texels again through UploadLayerTexels and
    // makes no new name.
    if (l.TextureId() != 0) {
        UploadLayerTexels(index);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GLuint id = 0;
    glGenTextures(1, &id);
    // The new name is stored on the layer and bound before SendLook, so the first upload creates
    // that texture's storage.
    l.SetTextureId(id);
    glBindTexture(GL_TEXTURE_2D, id);
    SendLook(*l.Pixels(), l.Look(), true);
    // The look and upload count recorded on the shared texels let PrepareCloneTextures tell when a
    // clone's own texture is out of date.
    l.texels->look = l.Look();
    ++l.texels->uploads;
}

void Viewport::SendLook(const TexelPicture& texels, const LayerLook& look, bool create) {
    // A neutral look sends the texels as they are; any other look builds the adjusted copy in
    // m_uploadScratch, which every such upload reuses.
    if (IsNeutralLook(look)) {
        SendTexels(texels, create);
    } else {
        MakeUploadPicture(texels, look, m_uploadScratch);
        SendTexels(m_uploadScratch, create);
    }
}

void Viewport::ReleaseUnusedTextures(const std::vector<unsigned>& names) {
    if (!MakeCurrent())
        return;
    for (unsigned name : names) {
        // Zero and the two fixed names are never deleted here.
        if (name == 0 || name == kGroundTexture || name == kSelectionMaskTexture)
            continue;
        bool used = false;
        // A name is in use when any layer holds it as its shared or its own texture; the loop
        // stops at the first match.
        for (int i = 0; layers && i < layers->Count() && !used; ++i)
            used = layers->GetLayer(i)->TextureId() == name ||
                   layers->GetLayer(i)->ownTextureId == name;
        if (!used && glIsTexture(name))
            glDeleteTextures(1, &name);
    }
}

void Viewport::UploadLayerTexels(int index) {
    if (!MakeCurrent() || !layers || index < 0 || index >= layers->Count())
        return;
    SceneLayer* l = layers->GetLayer(index);
    if (!l->Pixels() || !l->isImage)
        return;
    // The shared texture carries the look of the layer that owns the texels;
    // a clone's own texture follows before the next frame.
    if (l->isClone) {
        // A clone that still shares its source's texels is redirected to the source, so the shared
        // texture is sent with the source's look.
        SceneLayer* source = layers->GetLayer(l->cloneSource);
        if (source && l->cloneSource < layers->Count() && source->texels == l->texels) {
            index = l->cloneSource;
            l = source;
        }
    }
    // Without a texture, a non-clone gets one (CreateLayerTexture also uploads); a clone is left
    // alone.
    if (l->TextureId() == 0) {
        if (!l->isClone)
            CreateLayerTexture(index);
        return;
    }
    // Binding first turns a generated but never bound name into a texture object, so the storage
    // check below can see it.
    glBindTexture(GL_TEXTURE_2D, l->TextureId());
    const bool create = !TextureHasStorage(l->TextureId());
    // Bound again before sending, whatever TextureHasStorage did.
    glBindTexture(GL_TEXTURE_2D, l->TextureId());
    SendLook(*l->Pixels(), l->Look(), create);
    l->texels->look = l->Look();
    ++l->texels->uploads;
}

void Viewport::PrepareCloneTextures() {
    if (!layers)
        return;
    for (int i = 0; i < layers->Count(); ++i) {
        SceneLayer& l = *layers->GetLayer(i);
        // Skipped: non-clones, clones with no texels or no shared texture, and clones whose look
        // equals the shared texture's look, which TextureFor draws with the shared texture.
        if (!l.isClone || !l.texels || l.texels->textureId == 0 || l.Look() == l.texels->look)
            continue;
        // Up to date when the own texture exists, was made with the current look, and from the
        // same upload count of the shared texels; e.g. a repaint of the source raises uploads from
        // 3 to 4, and the own texture is refreshed.
        if (l.ownTextureId != 0 && l.ownLook == l.Look() && l.ownUploads == l.texels->uploads)
            continue;
        bool create = l.ownTextureId == 0;
        if (create) {
            GLuint id = 0;
            glGenTextures(1, &id);
            l.ownTextureId = id;
        }
        glBindTexture(GL_TEXTURE_2D, l.ownTextureId);
        create = create || !TextureHasStorage(l.ownTextureId);
        glBindTexture(GL_TEXTURE_2D, l.ownTextureId);
        SendLook(l.texels->pixels, l.Look(), create);
        l.ownLook = l.Look();
        l.ownUploads = l.texels->uploads;
    }
}

unsigned Viewport::TextureFor(const SceneLayer& l) const {
    if (!l.texels)
        return 0;
    // The same test as PrepareCloneTextures, so a clone uses its own texture only once it differs
    // in look.
    if (l.isClone && l.ownTextureId != 0 && !(l.Look() == l.texels->look))
        return l.ownTextureId;
    return l.texels->textureId;
}

int Viewport::UploadLayerTexture(int index) {
    UploadLayerTexels(index);
    // Passes on Render's result.
    return Render();
}

bool Viewport::LoadGroundTexture(const std::string& path) {
    // The picture covers its whole tile, so the tiles meet and the ground
    // reaches the view's bottom whatever the picture's proportions.
    const bool loaded = groundLayer.LoadFillingImage(path);
    // On failure the previous picture goes up again, so the ground stays.
    LoadGroundPicture();
    return loaded;
}

void Viewport::ClearGround() {
    groundLayer = SceneLayer{};
    groundEnabled = false;
    // The old picture leaves the graphics card too: a ground switched on
    // later without a picture of its own does not bring it back.
    if (MakeCurrent()) {
        const GLuint id = kGroundTexture;
        // The fixed name is deleted; LoadGroundPicture binds the same name again later, which
        // makes it a texture anew.
        glDeleteTextures(1, &id);
    }
}

void Viewport::LoadGroundPicture() {
    if (!MakeCurrent())
        return;
    glBindTexture(GL_TEXTURE_2D, kGroundTexture);
    groundLayer.SetTextureId(kGroundTexture);
    // Without pixels the name is only bound and nothing is sent.
    if (const TexelPicture* texels = groundLayer.Pixels())
        SendTexels(*texels, true);
}

void Viewport::UploadSelectionMask() {
    if (!MakeCurrent())
        return;
    glBindTexture(GL_TEXTURE_2D, kSelectionMaskTexture);
    // Storage is created only when the mask texture has none; otherwise the mask texels overwrite
    // it.
    SendTexels(tools.mask.Picture(), !TextureHasStorage(kSelectionMaskTexture));
}

void Viewport::ShowSequenceFrame(int frame) {
    if (!layers)
        return;
    // Only the layers whose image changed with the frame are uploaded again.
    for (int index : layers->SetSequenceFrame(frame))
        UploadLayerTexels(index);
}

// ---- text font -------------------------------------------------------------------

void Viewport::BuildFont(const std::string& face, int depth) {
    // The face name is cut to at most 31 characters.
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
    // The previous list base goes in, and the returned base replaces it.
    fontListBase = BuildOutlineFont(fontListBase, request);
}

void Viewport::ChangeTextDepth(float delta) {
    // delta is truncated toward zero: 0.9 changes nothing and -1.5 lowers the depth by 1.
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
    // glFinish waits for the frame to complete; the size read is the view truncated to whole
    // pixels times the ratio, rounded, e.g. 619 x 1.25 = 773.75 gives 774.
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
    // Uploads the current layer and renders, whatever layer PaintAt changed.
    UploadLayerTexture(tools.currentLayer);
}

bool Viewport::PickColourAt(int x, int y, Rgb& colour) {
    return tools.PickColourAt(x, y, colour);
}

void Viewport::SetImageZoom(float zoom) {
    tools.view.imageZoom = std::max(zoom, 0.05f);
}

void Viewport::SelectByColour(int index) {
    // Taken before the call, so a change SelectByColour makes to localSelection does not decide
    // whether the layer is uploaded.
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
    // Texels go up only when the tool reports a change; the mask is sent in both cases.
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

int Viewport::Undo() {
    // tools.Undo returns -1 when there was nothing to undo, and then nothing is uploaded.
    const int index = tools.Undo();
    if (index >= 0)
        UploadLayerTexels(index);
    return index;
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
    // The layer takes the path as its name before saving, even if the save then fails.
    l.name = path;
    return l.SaveBmp(path);
}

}  // namespace pelorin
