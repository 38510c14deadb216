#pragma once
// The 3D composer (dialog 156, "Interface 3D"): a scene of image, text, clone
// and sequence layers, their texel tools, the view over control 1057 in its
// image, plan and perspective modes, camera and rendering settings, scene
// files, and "Calculate", which renders the views and writes the project that
// the main window loads when the composer ends with "OK".
#include <QColor>
#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ComposerRules.h"
#include "LayerList.h"
#include "SceneFile.h"

class QListWidget;

namespace pelorin {

class ColourSwatch;
class ComposerView;
class WebcamPanel;
class FieldExchange;
class PrintProject;

class ComposerWindow : public QDialog {
    Q_OBJECT
  public:
    ComposerWindow(QWidget* parent, PrintProject& project);
    ~ComposerWindow() override;

    static constexpr int kFontCount = 11;
    static const std::array<const char*, kFontCount> kFonts;

    // The window's state (tests read it; the controls show it).
    LayerList& Layers() { return m_layers; }
    ComposerView& View() { return *m_view; }
    int SelectedLayer() const { return m_selectedLayer; }
    int ViewMode() const { return m_viewMode; }
    int Tool() const { return m_tools.tool; }
    int PreviousTool() const { return m_tools.previousTool; }
    bool SequenceMode() const { return m_sequenceMode; }
    int ShownFrame() const { return m_shownFrame; }
    int ImageCount() const { return m_imageCount; }
    int CameraChoice() const { return m_cameraChoice; }
    float ViewAngle() const { return m_viewAngle; }
    bool GroundEnabled() const { return m_groundEnabled; }
    int ToleranceSetting() const { return m_toleranceSetting; }
    bool LocalSelection() const { return m_localSelection; }
    const std::string& FontName() const { return m_fontName; }
    ColourSwatch& PenSwatch() { return *m_penSwatch; }
    ColourSwatch& BackgroundSwatch() { return *m_backgroundSwatch; }
    ColourSwatch& PenPreview() { return *m_penPreview; }
    // The control with that id.
    QWidget* Control(int id) const;

    // All settings into the controls, or all controls into the settings.
    void WriteControls();
    void ReadControls();

    // Scene files (".hsl"). LoadScene empties the scene first.
    bool SaveScene(const std::string& path);
    void LoadScene(const std::string& path);
    // Every sequence layer shows its image frame.
    void SetSequenceFrame(int frame);

    // The main window's print size: the views are rendered by default with
    // enough pixels for it at 300 pixels per inch, and the project hands it
    // back. 14 x 10 cm until told.
    void SetPrintSize(float widthCm, float heightCm);
    // The size "Calculate" renders the views at.
    PixelSize RenderSize() const { return m_renderSize; }

    // Renders the views and writes the project for the main window; false
    // when cancelled, when a field is out of range (with its message) or when
    // the views or the project could not be written.
    bool Calculate();
    // The project the last "Calculate" wrote.
    static std::string ProjectPath();
    // Whether a "Calculate" of this window wrote that project.
    bool Calculated() const { return m_calculated; }

    // True when the scene holds layers and changes that no file keeps: it
    // differs from the scene last loaded or saved, or a layer picture was
    // edited and not saved.
    bool HasUnsavedWork() const;

  public slots:
    // Escape and the close box ask first when there is unsaved work.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Exchange(FieldExchange& fx);
    void BuildControls();
    void Initialise();
    void ConnectControls();
    void Render();
    // The tool buttons: pressing one takes its tool (or drops it when it is
    // the tool already); the active tool's button shows pressed.
    void ChooseTool(int tool);
    void ShowActiveTool();

    // Sliders (ComposerWindow.cpp).
    void OnSlider(int id, int position);
    void ApplyTolerance();
    void OnPreviewSlider(int position);

    // Unsaved work (ComposerSafety.cpp).
    SceneHeader CurrentHeader() const;
    // The scene as it stands is the one a file keeps.
    void MarkSceneKept();
    // Asks before the scene is dropped; true when it may go.
    bool ConfirmDroppingScene();
    // Offers to save every edited layer picture; false when cancelled.
    bool SaveEditedPictures();
    // "Sauver": the edited pictures, then the scene file; true when written.
    bool SaveSceneAs();

    // Layers, text, ground, scene files (ComposerLayers.cpp).
    void OnListSelection();
    void OnListDoubleClick();
    void OnAddLayers();
    void OnRemoveLayer();
    void OnRemoveAll();
    void ClearScene();
    // The texture names of the layers (to free those a removal leaves unused).
    std::vector<unsigned> TextureNames() const;
    void OnReloadLayer();
    void OnSaveLayer();
    void OnCloneLayer();
    void AppendEntry(const std::string& text);
    void OnAddText();
    void OnFontFace();
    void OnFontStyle();
    void OnGroundCheck();
    void OnGroundImage();
    void OnLoadScene();
    void OnSaveScene();

    // View modes, colours, camera (ComposerWindow.cpp).
    void OnViewMode(int mode);
    void OnPenSwatch();
    void OnBackgroundSwatch();
    // The view's background colour, its swatch and the pen preview's ground.
    void ApplyBackgroundColour(const QColor& colour);
    void OnCameraChoice(int choice);
    void OnAngleEdited();
    void OnCountEdited();
    void OnSizeEdited();
    // The rendering fields as typed: false, after telling the user what the
    // field wants, when one does not hold an acceptable value; the field then
    // shows the setting again.
    bool CheckRenderField(int id);
    bool CheckRenderFields();

    // Image tools and the mouse (ComposerMouse.cpp).
    void OnPaintSelection();
    void OnRemoveSelection();
    void OnInvertSelection();
    void OnUndo();
    void OnRotateLayer();
    void OnMirrorLayer();
    void OnLocal();
    void AfterTexelChange(bool changed);
    void PickAt(int x, int y);
    void PaintAtPoint(int x, int y);
    void MouseMove(int x, int y);
    void LeftDown(int x, int y);
    void LeftUp();
    void RightDown();
    void RightUp();
    void LeftDoubleClick(int x, int y);
    void RightDoubleClick();
    void Wheel(int delta);

    // The webcam (ComposerWebcam.cpp).
    void ConnectWebcam();
    void OnWebcamShow();
    void OnWebcamGrab();
    void LeaveWebcamView();
    void ReleaseWebcam();

    // "Calculate" and "OK" (ComposerCalculate.cpp).
    void OnCalculate();
    void OnOk();

    PrintProject& m_project;
    LayerList m_layers;
    ComposerView* m_view = nullptr;
    QWidget* m_canvas = nullptr;
    QListWidget* m_list = nullptr;
    ColourSwatch* m_penSwatch = nullptr;
    ColourSwatch* m_backgroundSwatch = nullptr;
    ColourSwatch* m_penPreview = nullptr;

    int m_selectedLayer = -1;
    int m_viewMode = 0;
    ToolState m_tools;
    bool m_leftDown = false;
    bool m_rightDown = false;
    int m_lastMouseX = 0, m_lastMouseY = 0;
    int m_viewWidth = 0, m_viewHeight = 0;
    float m_printWidthCm = 14.0f, m_printHeightCm = 10.0f;
    PixelSize m_renderSize;
    bool m_checkingFields = false;  // a field's message is up
    bool m_sequenceMode = false;
    int m_shownFrame = 0;
    int m_imageCount = 10;
    int m_cameraChoice = 0;
    float m_viewAngle = 10.0f;
    bool m_groundEnabled = false;
    int m_toleranceSetting = 0;
    bool m_localSelection = true;
    std::string m_fontName = "Arial";
    bool m_bold = false, m_italic = false, m_underline = false;
    // Slider positions the window remembers between exchanges.
    int m_brightnessSlider = 50, m_contrastSlider = 50, m_transparencySlider = 0;
    bool m_exchanging = false;  // the window itself moves the controls
    bool m_calculated = false;
    // The scene text as last loaded or saved.
    std::string m_keptScene;
    // The live picture over the view; its camera starts at the first "web".
    std::unique_ptr<WebcamPanel> m_webcam;
};

}  // namespace pelorin
