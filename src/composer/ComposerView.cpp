#include "ComposerView.h"

#include <QPainter>
#include <cstring>

#include "StdImage.h"
#include "UploadPicture.h"

namespace pelorin {

namespace {

constexpr int kArea = 512;

// A texel picture (rows bottom-up) as a QImage (rows top-down).
QImage TexelImage(const TexelPicture& texels) {
    QImage image(kArea, kArea, QImage::Format_RGBA8888);
    for (int y = 0; y < kArea; ++y)
        std::memcpy(image.scanLine(y), texels.At(kArea - 1 - y, 0), size_t{kArea} * 4);
    return image;
}

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

ComposerView::ComposerView(LayerList& layers, QWidget* parent)
    : QWidget(parent), m_layers(layers), m_tools(&layers) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ComposerView::~ComposerView() = default;

void ComposerView::SetViewMode(int mode) {
    m_mode = mode;
}

void ComposerView::Render() {
    repaint();
}

void ComposerView::SelectLayer(int index) {
    m_tools.currentLayer = index;
}

void ComposerView::SetBackgroundColour(Rgb colour) {
    m_background = colour;
    Render();
}

void ComposerView::SetPreviewPosition(float sliderPosition) {
    m_previewPosition = static_cast<float>(sliderPosition * 0.1 - 5.0);
}

void ComposerView::SetCameraHeight(int sliderPosition) {
    m_cameraHeight = static_cast<float>(sliderPosition * 0.2 - 5.0);
}

void ComposerView::SetCameraMode(int fixedPoint) {
    m_orbitMode = fixedPoint;
}

void ComposerView::SetViewAngle(float degrees) {
    m_viewAngle = degrees;
}

void ComposerView::SetTravelScale(int sliderPosition) {
    m_travelScale = static_cast<float>(sliderPosition * 5 * 0.01 + 1.0);
}

bool ComposerView::LoadGroundTexture(const std::string& path) {
    SceneLayer ground;
    if (!ground.LoadImage(path, kArea, kArea))
        return false;
    m_groundPath = path;
    return true;
}

void ComposerView::CreateLayerTexture(int index) {
    UploadLayerTexture(index);
}

void ComposerView::UploadLayerTexture(int) {}

void ComposerView::UploadMask() {}

void ComposerView::BuildFont(const std::string& face, int depth) {
    m_fontFace = face;
    m_textDepth = depth;
}

void ComposerView::ChangeTextDepth(int delta) {
    m_textDepth += delta;
}

void ComposerView::SetFontFace(const std::string& face) {
    m_fontFace = face;
}

void ComposerView::SetFontStyle(bool bold, bool italic, bool underline) {
    m_bold = bold, m_italic = italic, m_underline = underline;
}

void ComposerView::SetMousePosition(int x, int y) {
    m_pointerX = x;
    m_pointerY = height() - y;
}

void ComposerView::SetPickPosition(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
}

void ComposerView::PickInPreview() {}
void ComposerView::PickLayerHandle() {}
void ComposerView::PickLayerBar() {}
void ComposerView::PickHeightHandle() {}
void ComposerView::PickSequenceMarker() {}
void ComposerView::PickFixedPoint() {}
void ComposerView::ToggleHandleMode() {
    pickedBar = -1;
}
void ComposerView::DragPicked(int, int) {}
void ComposerView::DragPickedVertical(int, int) {}
void ComposerView::DragHandleScale(int) {}
void ComposerView::DragHandleRotate(int) {}

QImage ComposerView::Frame() {
    return grab().toImage().convertToFormat(QImage::Format_RGB888);
}

bool ComposerView::SaveScreen(const std::string& path) {
    const QImage frame = Frame();
    CImage picture;
    if (!picture.Alloc(static_cast<uint32_t>(frame.width()), static_cast<uint32_t>(frame.height()),
                       24))
        return false;
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* from = frame.constScanLine(y);
        uint8_t* to = picture.Row(static_cast<uint32_t>(y));
        for (int x = 0; x < frame.width(); ++x) {
            to[3 * x + 0] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x + 0];
        }
    }
    return picture.Save(path);
}

void ComposerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_mode == VIEW_IMAGE) {
        PaintImageView(p);
    } else {
        p.fillRect(rect(), QColor(153, 153, 153));
    }
}

// The current layer flat in the 512 x 512 area centred in the view, under the
// image view's zoom and pan, with the selection shown over it.
void ComposerView::PaintImageView(QPainter& p) {
    p.fillRect(rect(), ToQColor(m_background));
    const SceneLayer* layer =
        m_tools.currentLayer >= 0 ? m_layers.GetLayer(m_tools.currentLayer) : nullptr;
    TexelPicture upload;
    if (!layer || !MakeLayerUploadPicture(*layer, upload))
        return;
    const ImageViewTransform& view = m_tools.view;
    p.translate((width() - kArea) / 2, (height() - kArea) / 2);
    p.setClipRect(0, 0, kArea, kArea);
    // Texel (column, topRow) shows at ((column - 256 + panX) * zoom + 256,
    // (topRow - 256 - panY) * zoom + 256).
    p.translate(256, 256);
    p.scale(view.imageZoom, view.imageZoom);
    p.translate(-256 + view.imagePanX, -256 - view.imagePanY);
    p.drawImage(0, 0, TexelImage(upload));
    if (!m_tools.painting)
        p.drawImage(0, 0, TexelImage(m_tools.mask.Picture()));
}

}  // namespace pelorin
