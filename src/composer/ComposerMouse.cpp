// The composer's image tools and its mouse: eyedropper, pen and eraser, the
// magic wand with its tolerance, fills, undo, mirror and rotation, panning and
// zooming the image view, and picking and dragging in the plan. Points come in
// view pixels (x to the right, y downwards).
#include <QCheckBox>
#include <QListWidget>

#include "ColourSwatch.h"
#include "ComposerControls.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "DialogBuilder.h"

namespace pelorin {

namespace {

// Keeps the red, green and blue channels (0..255 in QColor) as bytes and drops alpha; the pen
// colour reaches PaintAt in this form.
Rgb ToRgb(QColor c) {
    return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue())};
}

// The wheel never takes the image view's zoom to nothing or below.
constexpr float kMinimumZoom = 0.05f;

}  // namespace

// --- image tool buttons ---

void ComposerWindow::AfterTexelChange(bool changed) {
    // Common tail of the texel tools: the layer's texture is sent again only when the tool
    // reported a change, while the frame is drawn either way.
    if (changed)
        m_view->Port().UploadLayerTexture(m_selectedLayer);
    Render();
}

void ComposerWindow::OnPaintSelection() {
    if (m_selectedLayer < 0)
        return;
    const QColor c = m_penPreview->GetPenColour();
    // The pen colour, made fully opaque with alpha 255.
    const Rgba colour{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                      static_cast<uint8_t>(c.blue()), 255};
    TexelTools& tools = m_view->Tools();
    // Saved before the fill, so one undo brings the layer back to how it was before it; the mask
    // is uploaded whether or not any texel changed.
    tools.SaveUndo(m_selectedLayer);
    const bool changed = tools.FillSelection(m_selectedLayer, colour);
    m_view->Port().UploadSelectionMask();
    AfterTexelChange(changed);
}

void ComposerWindow::OnRemoveSelection() {
    if (m_selectedLayer < 0)
        return;
    TexelTools& tools = m_view->Tools();
    tools.SaveUndo(m_selectedLayer);
    // Fully transparent black: the selected texels are cleared, with the same undo point and mask
    // upload as painting.
    const bool changed = tools.FillSelection(m_selectedLayer, Rgba{0, 0, 0, 0});
    m_view->Port().UploadSelectionMask();
    AfterTexelChange(changed);
}

void ComposerWindow::OnInvertSelection() {
    // Besides a selected layer, inverting needs the layer to hold pixels. Only the mask changes,
    // so no texture is uploaded.
    if (m_selectedLayer < 0 || !m_layers.GetLayer(m_selectedLayer)->Pixels())
        return;
    m_view->Tools().InvertSelection(m_selectedLayer);
    m_view->Port().UploadSelectionMask();
    Render();
}

void ComposerWindow::OnUndo() {
    // The last change of any layer; that layer is shown, so the user sees
    // what came back.
    const int index = m_view->Port().Undo();
    // A negative index means nothing was undone. Changing the list row emits currentRowChanged,
    // which the window handles in OnListSelection.
    if (index >= 0 && index != m_selectedLayer)
        m_list->setCurrentRow(index);
    Render();
}

void ComposerWindow::OnRotateLayer() {
    if (m_selectedLayer < 0)
        return;
    // The tool's result says whether texels changed, and that decides the upload.
    AfterTexelChange(m_view->Tools().RotateLayer(m_selectedLayer));
}

void ComposerWindow::OnMirrorLayer() {
    if (m_selectedLayer < 0)
        return;
    AfterTexelChange(m_view->Tools().MirrorLayer(m_selectedLayer));
}

void ComposerWindow::OnLocal() {
    // Read straight from the check box rather than through ReadControls, then copied into the
    // tools so the next selection uses it.
    m_localSelection = FindControlAs<QCheckBox>(*this, composer_ctl::kLocalSelection)->isChecked();
    m_view->Tools().localSelection = m_localSelection;
    Render();
}

// --- points in the image view ---

void ComposerWindow::PickAt(int x, int y) {
    const ImagePoint p = ImageAreaPoint(x, y, m_viewWidth, m_viewHeight);
    if (!p.inside)
        return;
    Rgb colour;
    // A point outside the 512 x 512 area, or one where the tools report no colour, leaves the pen
    // as it was.
    if (!m_view->Tools().PickColourAt(p.u, p.v, colour))
        return;
    const QColor picked(colour.r, colour.g, colour.b);
    // The swatch and the pen preview both take the picked colour, so later strokes match what the
    // swatch shows.
    m_penSwatch->SetColour(picked);
    m_penSwatch->Draw();
    m_penPreview->SetPenColour(picked);
    m_penPreview->DrawWithPen();
}

void ComposerWindow::PaintAtPoint(int x, int y) {
    // Any tool but the pen erases; the callers reach this only with the pen or the eraser.
    const int mode = m_tools.tool == TOOL_PEN ? BRUSH_PAINT : BRUSH_ERASE;
    const ImagePoint p = ImageAreaPoint(x, y, m_viewWidth, m_viewHeight);
    if (!p.inside)
        return;
    // The preview's pen size serves as both brush width and brush height. The texture is uploaded
    // on a change, but the caller draws the frame.
    const int size = m_penPreview->GetPenSize();
    if (m_view->Tools().PaintAt(p.u, p.v, size, size, ToRgb(m_penPreview->GetPenColour()), mode))
        m_view->Port().UploadLayerTexture(m_selectedLayer);
}

// --- mouse ---

void ComposerWindow::MouseMove(int x, int y) {
    m_view->Port().SetMousePosition(x, y);
    // dx grows to the right and dy grows upwards: moving from y = 200 to y = 190 gives dy = 10.
    const int dx = x - m_lastMouseX, dy = m_lastMouseY - y;
    if (m_viewMode == VIEW_IMAGE) {
        // With the pick tool, the pen follows the colour under the pointer on every move, button
        // or not; the pen and the eraser paint only while the left button is down.
        if (m_tools.tool == TOOL_PICK)
            PickAt(x, y);
        else if ((m_tools.tool == TOOL_PEN || m_tools.tool == TOOL_ERASER) && m_leftDown)
            PaintAtPoint(x, y);
        // RightDown has already switched the tool to TOOL_PAN, so holding either button pans here.
        if (m_rightDown || (m_tools.tool == TOOL_PAN && m_leftDown)) {
            if (m_tools.tool == TOOL_TOLERANCE) {
                // One step per move event, whatever its length: a move up adds one, any other move
                // (dy of 0 included) takes one away, and the result stays within 0..100.
                m_toleranceSetting = std::clamp(m_toleranceSetting + (dy > 0 ? 1 : -1), 0, 100);
                WriteControls();
                ApplyTolerance();
            } else {
                m_view->Tools().PanImage(static_cast<float>(dx), static_cast<float>(dy));
            }
        }
        Render();
    } else if (m_viewMode == VIEW_2D) {
        if (m_leftDown) {
            // Each left drag passes the same deltas to all three drag operations, and the port
            // applies them to whatever was picked.
            m_view->Port().DragPicked(dx, dy);
            m_view->Port().DragHandleScale(x);
            m_view->Port().DragHandleRotate(dy);
            Render();
        }
        if (m_rightDown) {
            // A right drag moves the picked item vertically, with the vertical delta scaled by
            // five.
            m_view->Port().DragPickedVertical(dx, 5 * dy);
            Render();
        }
    }
    // Stored after handling, so the next event's deltas run from this point.
    m_lastMouseX = x;
    m_lastMouseY = y;
}

void ComposerWindow::LeftDown(int x, int y) {
    // Set before anything else, so the first move of a drag measures from the press and not from
    // the last move before it.
    m_lastMouseX = x;
    m_lastMouseY = y;
    if (m_viewMode == VIEW_IMAGE) {
        if (m_tools.tool == TOOL_PICK) {
            PickAt(x, y);
            // The pick tool acts for one click only: both the tool and the remembered tool become
            // TOOL_NONE.
            m_tools.PickDone();
        } else if (m_tools.tool == TOOL_PEN || m_tools.tool == TOOL_ERASER) {
            // Each stroke can be undone as a whole.
            m_view->Tools().SaveUndo(m_selectedLayer);
            PaintAtPoint(x, y);
        }
    } else if (m_viewMode == VIEW_2D) {
        // The pick position goes first, since the pick calls read it. A press inside the small 3D
        // preview picks only there; elsewhere the five pick calls run in turn.
        m_view->Port().SetPickPosition(x, y);
        if (InPlanPreview(x, y, m_viewWidth, m_viewHeight)) {
            m_view->Port().PickInPreview();
        } else {
            m_view->Port().PickLayerHandle();
            m_view->Port().PickLayerBar();
            m_view->Port().PickHeightHandle();
            m_view->Port().PickSequenceMarker();
            m_view->Port().PickFixedPoint();
        }
    }
    m_view->Port().ChangeTextDepth(0);
    Render();
    // Set last, so the handlers above still see the button as up.
    m_leftDown = true;
}

void ComposerWindow::LeftUp() {
    m_leftDown = false;
    // The tools' painting flag ends with the stroke.
    m_view->Tools().painting = false;
    Render();
}

void ComposerWindow::RightDown() {
    // ToolState remembers the current tool and switches to panning until RightUp restores it.
    m_rightDown = true;
    m_tools.RightDown();
}

void ComposerWindow::RightUp() {
    m_rightDown = false;
    m_tools.RightUp();
}

void ComposerWindow::LeftDoubleClick(int x, int y) {
    if (m_viewMode == VIEW_IMAGE) {
        // The magic wand: the first click has already acted with the current
        // tool; the texel under the pointer becomes the reference colour.
        const ImagePoint p = ImageAreaPoint(x, y, m_viewWidth, m_viewHeight);
        if (p.inside) {
            Rgb colour;
            m_view->Tools().PickColourAt(p.u, p.v, colour);
        }
        // The tolerance tool then takes over, and the selection is redone at the current
        // tolerance.
        m_tools.LeftDoubleClick();
        ApplyTolerance();
        Render();
    } else if (m_viewMode == VIEW_2D) {
        // What is under the pointer now, wherever the clicks before were.
        m_view->Port().SetPickPosition(x, y);
        // The layer bar under the pointer is picked before the handle mode toggles.
        m_view->Port().PickLayerBar();
        m_view->Port().ToggleHandleMode();
        Render();
    }
}

void ComposerWindow::RightDoubleClick() {
    // Outside the image view a right double-click changes nothing, not even the tool.
    if (m_viewMode != VIEW_IMAGE)
        return;
    if (m_selectedLayer >= 0) {
        TexelTools& tools = m_view->Tools();
        tools.SaveUndo(m_selectedLayer);
        // Clears the selected texels to transparent with an undo point, as OnRemoveSelection does;
        // after that every tool ends.
        const bool changed = tools.FillSelection(m_selectedLayer, Rgba{0, 0, 0, 0});
        m_view->Port().UploadSelectionMask();
        AfterTexelChange(changed);
    }
    m_tools.RightDoubleClick();
}

void ComposerWindow::Wheel(int delta) {
    // Only the sign of the delta counts, so each wheel event is one step.
    if (delta == 0)
        return;
    if (m_tools.tool == TOOL_TOLERANCE) {
        m_toleranceSetting = std::clamp(m_toleranceSetting + (delta > 0 ? 1 : -1), 0, 100);
        WriteControls();
        ApplyTolerance();
    } else if (m_tools.tool != TOOL_PICK) {
        float& zoom = m_view->Tools().view.imageZoom;
        // Steps of 0.05 per event, never below kMinimumZoom: a zoom of 0.08 turned down gives
        // 0.03, which is raised to 0.05. With the pick tool the wheel only redraws.
        zoom = std::max(kMinimumZoom, zoom + (delta > 0 ? 0.05f : -0.05f));
    }
    Render();
}

}  // namespace pelorin
