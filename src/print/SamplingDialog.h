#pragma once
// Dialog 189 "Echantillonage": the parameters of the lens test page.
#include <QDialog>

#include "LensTestPage.h"

namespace pelorin {

class FieldExchange;

class SamplingDialog : public QDialog {
    Q_OBJECT
  public:
    // Ids of the layout and of its controls.
    static constexpr int kLayout = 189;
    static constexpr int kLines = 1118;
    static constexpr int kDelta = 1119;
    static constexpr int kImages = 1120;
    static constexpr int kLineWidth = 1121;

    explicit SamplingDialog(QWidget* owner = nullptr);

    // The fields: the defaults until OK reads the controls into them.
    LensTestParameters parameters;

    // Writes the fields into the controls (done when the dialog opens).
    void WriteControls();
    // Reads the controls into the fields, in the order delta, images, lines,
    // line width, stopping with a message at the first bad value.
    bool ReadControls();

    // OK ends the dialog only when the controls read cleanly.
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Exchange(FieldExchange& fx);
    bool m_written = false;
};

}  // namespace pelorin
