#pragma once
// "Lentille": the computed print as one eye sees it through the lens sheet,
// in a window beside the main window. An angle slider (and a play button that
// sweeps the eye left and right), the sheet's true pitch, the lens's viewing
// angle and spread; the view follows every change at once, and the sweep can
// be saved as an animated GIF (or a video) to show a client.
#include <QDialog>
#include <QImage>
#include <memory>

#include "LensModel.h"
#include "LensView.h"
#include "StdImage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace pelorin {

class LensPreviewPanel : public QDialog {
    Q_OBJECT
  public:
    explicit LensPreviewPanel(QWidget* parent = nullptr);
    ~LensPreviewPanel() override;

    // Looks at a copy of picture, interleaved per picture column for a print
    // of lpi lenses per inch (widthCm x heightCm plus marginMm across the
    // lenses, viewCount views). The true pitch starts at lpi when lpi changed.
    void SetPrint(const CStdImage& picture, bool flip, double lpi, double widthCm, double heightCm,
                  double marginMm, int viewCount);

    // The angle shown, in degrees, and what the panel draws (tests).
    double Angle() const;
    void SetAngle(double degrees);
    const QImage& View() const { return m_image; }
    bool Playing() const;
    const LensSettings& Settings() const { return m_settings; }

    // The view's size in the panel: the preview's, 470 x 380 at most.
    static constexpr int kMaxWidth = 470;
    static constexpr int kMaxHeight = 380;
    // Frames of the saved sweep.
    static constexpr int kSweepFrames = 31;

  private:
    void BuildControls();
    // Reads the fields; false (the view then says why) when one is refused.
    bool ReadFields();
    void UpdateSliderRange();
    void Redraw();
    void OnPlay();
    void OnTick();
    void OnExport();

    CImage m_picture;
    LensPrint m_print;
    std::unique_ptr<LensViewer> m_viewer;
    LensSettings m_settings;
    double m_lpi = 0.0;
    int m_width = kMaxWidth, m_height = kMaxHeight;
    int m_direction = 1;  // of the sweep while playing
    QImage m_image;

    QLabel* m_view = nullptr;
    QLabel* m_angleText = nullptr;
    QLabel* m_status = nullptr;
    QSlider* m_angle = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_export = nullptr;
    QLineEdit* m_trueLpi = nullptr;
    QLineEdit* m_viewAngle = nullptr;
    QLineEdit* m_spread = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace pelorin
