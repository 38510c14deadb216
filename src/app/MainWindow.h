#pragma once
// The main window (dialog 102): the list of views, the alignment buttons, the
// five-mode workflow from loading views to printing, the lens and print
// settings, projects, exports, repetition and the webcam. The project's
// operations and the workflow's steps are the core's; the window keeps the
// list box, the controls and the preview in step with them.
#include <QDialog>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Desktop.h"
#include "PrintProject.h"
#include "PrintSettings.h"

class QListWidget;
class QPrinter;
class QLineEdit;
class QScrollArea;

namespace pelorin {

struct CommandLine;
struct PageOptions;
class FieldExchange;
class MessageSink;
class FullScreenViewer;
class LensPreviewPanel;
class PreviewWidget;
class WebcamPanel;

// The status line's report of a written picture (path, size in pixels,
// resolution) and of several written files.
std::string WrittenPictureReport(const std::string& path, uint32_t width, uint32_t height,
                                 double dpi);
std::string WrittenFilesReport(const std::vector<std::string>& files);

class MainWindow : public QDialog {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's fields (tests read them; the controls show them).
    PrintProject& Project() { return m_project; }
    PrintSettings& Settings() { return m_settings; }
    int CurrentView() const { return m_currentView; }
    int ViewMode() const { return m_viewMode; }
    bool ZoneDrag() const { return m_zoneDrag; }
    int FlipRadio() const { return m_flipRadio; }
    const std::string& ModeText() const { return m_modeText; }
    PreviewWidget& Preview() { return *m_preview; }
    FullScreenViewer& Viewer() { return *m_viewer; }
    // The control with that id (the widget named "ctl_<id>").
    QWidget* Control(int id) const;

    // Redraws the preview with view index (-1: the picture last drawn, not
    // recomputed): the start picture without views, the computed result in
    // "Impression", else the view as its mode shows it, and the zone outline
    // in "Selection zone".
    void RedrawPreview(int index);

    // Field exchange, all controls at once. ReadControls stops at the first
    // value that does not parse or lies outside its range, tells the user and
    // returns false.
    void WriteControls();
    bool ReadControls();

    // Takes every field the user typed into and has not finished with, as
    // when leaving it; false (with a message, the previous value back) when
    // one is refused: the action that called it then stops.
    bool FinishTyping();
    // The status line: what the last export or computation wrote or made.
    std::string StatusText() const;

    // Loads a project file as "Charger" does after its dialog.
    void LoadProjectFrom(const std::string& path);
    // Opens what the command line named: a project, a scene in the composer,
    // or pictures as the views of a new project. A file that cannot be read
    // gets the usual message and leaves the window empty.
    void OpenFromCommandLine(const CommandLine& line);
    // Opens the composer (the "3D" button), with the scene of scenePath
    // loaded unless it is empty.
    void OpenComposer(const std::string& scenePath);
    // Opens the about box.
    void ShowAbout();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool Exchange(FieldExchange& fx);
    void BuildControls();
    void SetButtonPictures();
    void ConnectControls();
    void OnButton(int id, void (MainWindow::*handler)());

    // Views list (MainWindowViews.cpp).
    void OnAddViews();
    void AddViewFiles(const std::vector<std::string>& paths);
    void OnRemoveView();
    void OnRemoveAll();
    void ClearViews();
    void OnMoveLater();
    void OnMoveEarlier();
    void OnListSelection();
    void OnNextView();
    void OnPreviousView();
    void SelectNext();
    void SelectEntry(int row);
    void AppendListEntry(const std::string& text);
    // Rebuilds the list from the project's views when they differ and keeps
    // the current view on a view.
    void FollowProjectViews();
    void OnShift(int dx, int dy);
    void OnRotate(float delta);
    void OnZoom(float delta);
    void OnResetAdjustments();
    void OnContrast(int step);
    void OnBrightness(int step);
    void OnTransparency();
    void OnAnaglyph();
    void OpenViewer();

    // Automatic alignment in "Points fixes" (MainWindowAlign.cpp).
    void ConnectAutoAlign();
    void OnAutoAlign();

    // Workflow, projects and printing (MainWindowWorkflow.cpp).
    void OnStepForward();
    void OnStepBack();
    void ShowModeText(bool indented);
    void OnLoadProject();
    void OnSaveProject();
    void OnExport();
    void OnSampling();
    void PrintResult();
    void OnRadio3D();
    void OnRadioFlip();
    void OnFixedSize(int clickedId);
    void OnLpiEdited();
    void OnCreateRepetition();
    void OnApplyRepetition();
    PrintProject::ViewAddedCallback ShowEachNewView();
    void AfterRepetition();
    void OnComposer();
    void OnDepthViews();
    void ConnectWebcam();
    void OnWebcamStart();
    void OnWebcamCapture();
    void WebcamOff();

    // Typed fields, their checks and the lines that report (MainWindowFields.cpp).
    QLineEdit* Edit(int id) const;
    bool FinishField(int id);
    // The print size rules for a typed width or height; the refusal's
    // message, or empty when taken.
    std::string TakePrintSize(bool width, const std::string& text);
    void ShowFieldStates();
    void ShowStatus(const std::string& text);

    // "Lentille" (MainWindowLens.cpp).
    void OnLensPreview();

    // Files and prints at the printer's resolution (MainWindowPrintFiles.cpp).
    void ExportPrintFile(const std::string& path);
    double ResultPixelsPerInch() const;
    std::string ComputedReport() const;
    bool PrintAtPrinterResolution(QPrinter& printer);
    // The page as the printer dialog's choices ask, named after the project.
    PageOptions PageOptionsOfChoices() const;

    // Preview pointer (MainWindowPreview.cpp).
    void OnPreviewPress(QPoint pos);
    void OnPreviewMove(QPoint pos);
    void OnPreviewRelease();
    void DrawZoneOutline(QImage& surface) const;

    PrintProject m_project;
    PrintSettings m_settings;
    int m_repeatWidth = 1;
    int m_repeatHeight = 1;
    int m_repeatCount = 8;
    int m_flipRadio = 0;     // checked button of "3D" / "Flip" (-1 none)
    int m_alignmentBar = 1;  // the hidden "Barre d'alignement" box
    int m_currentView = -1;
    int m_viewMode = 0;  // 0 the project, 2 the live webcam picture
    std::string m_modeText;
    PrintChoices m_printChoices;  // the printer dialog's last "Lentilles" choices
    std::string m_projectPath;    // the project's file once loaded or saved (names prints)
    bool m_zoneDrag = false;
    bool m_autoAlignRotation = false;  // "Auto" also turns and zooms the views
    bool m_autoAlignZoom = false;
    int m_boundView = -1;  // the view the preview drew last
    QImage m_startPicture;
    int m_exportType = 0;  // the file type "Exporter" offers first (its filter's index)
    std::unique_ptr<MessageSink> m_messages;  // the core's messages, over this window

    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    PreviewWidget* m_preview = nullptr;
    QListWidget* m_list = nullptr;
    std::unique_ptr<FullScreenViewer> m_viewer;
    std::unique_ptr<WebcamPanel> m_webcam;
    LensPreviewPanel* m_lensPanel = nullptr;  // a child window, made on first use
};

}  // namespace pelorin
