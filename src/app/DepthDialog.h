#pragma once
// Dialog 193 "Profondeur": the views of a 3D print made from one photograph
// and its depth map. The files are chosen with "...", the number of views,
// the parallax and the key depth (the depth that stays in the plane of the
// print) set with a live red/cyan look at the two outer views; OK keeps the
// scene and its settings for the caller to write the views.
#include <QDialog>
#include <QImage>
#include <memory>
#include <string>

#include "DepthViews.h"

class QLabel;

namespace pelorin {

class FieldExchange;

class DepthDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kLayout = 193;
    static constexpr int kPhotoPath = 1201;
    static constexpr int kChoosePhoto = 1202;
    static constexpr int kDepthPath = 1203;
    static constexpr int kChooseDepth = 1204;
    static constexpr int kInvert = 1205;
    static constexpr int kViews = 1206;
    static constexpr int kParallax = 1207;
    static constexpr int kKeySlider = 1208;
    static constexpr int kKey = 1209;
    static constexpr int kPreview = 1210;
    static constexpr int kSmooth = 1211;  // depth edges smoothed over this many pixels

    // What the defaults are made from: the project's number of views and its
    // print (lens and width).
    struct Print {
        int views = depth::kDefaultViews;
        float lpi = 62.4f;
        float printWidthCm = 14.0f;
    };

    DepthDialog(QWidget* owner, const Print& print);
    ~DepthDialog() override;

    // Takes both files as the "..." buttons do: the scene is read (a refusal
    // is told to the user) and the defaults made from it. False when refused.
    bool SetFiles(const std::string& photo, const std::string& depth);

    bool HasScene() const { return m_scene != nullptr; }
    const depth::DepthScene& Scene() const { return *m_scene; }
    depth::DepthViewPlan Plan() const { return m_plan; }
    // The anaglyph shown, at the preview's size.
    const QImage& PreviewPicture() const { return m_picture; }

    // OK ends the dialog only with a scene and settings that read cleanly.
    void accept() override;

  private:
    bool Exchange(FieldExchange& fx);
    void WriteControls();
    bool ReadControls();
    void ChooseFile(int pathId);
    // Reads the scene of the paths shown unless it is read already; false
    // (the user told why) when it cannot be read. A pair refused before is
    // tried again only when retryRefused.
    bool LoadScene(bool retryRefused = false);
    void OnInvert();
    void FollowInvert();
    void OnKeySlider(int position);
    void OnSettingsEdited();
    void RedrawPreview();

    Print m_print;
    std::string m_photoPath, m_depthPath;
    int m_invert = 0;
    int m_smooth = 0;
    int m_views = depth::kDefaultViews;
    float m_parallax = 0.0f;
    float m_key = 128.0f;
    float m_defaultParallax = -1.0f;  // the parallax last proposed
    depth::DepthViewPlan m_plan;
    std::unique_ptr<depth::DepthScene> m_scene;
    std::unique_ptr<depth::DepthScene> m_previewScene;
    double m_previewFactor = 1.0;
    QImage m_picture;
    QLabel* m_preview = nullptr;
    bool m_writing = false;  // controls being written: their signals are not edits
    // The paths last read (m_scene, or none when refused), and whether the
    // scene's depth is turned round.
    std::string m_scenePhoto, m_sceneDepth;
    int m_sceneSmooth = 0;
    bool m_sceneInverted = false;
};

}  // namespace pelorin
