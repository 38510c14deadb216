#pragma once
// A colour field drawn into a framed control of the composer: filled with its
// colour, optionally with a centred square in the pen colour whose side shows
// the pen size. A click on the control asks for a new colour (the owner
// decides, through clicked()).
#include <QColor>
#include <QObject>

class QWidget;

namespace pelorin {

class ColourSwatch : public QObject {
    Q_OBJECT
  public:
    explicit ColourSwatch(QObject* parent = nullptr);

    // Draws into control from now on; takes its client size.
    void Bind(QWidget* control);
    QWidget* Control() const { return m_control; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void SetColour(QColor colour);
    QColor GetColour() const { return m_colour; }
    void SetPenColour(QColor colour);
    QColor GetPenColour() const { return m_penColour; }
    // penSize := position * width / 100, then drawn with the pen square.
    void SetPenSize(int sliderPosition);
    int GetPenSize() const { return m_penSize; }

    // Fill only, or fill and the pen square.
    void Draw();
    void DrawWithPen();

    // The platform's colour dialog (black at first); on OK the colour is taken
    // and drawn. Returns whether a colour was chosen.
    bool ChooseColour();

  signals:
    void clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_control = nullptr;
    int m_width = 0, m_height = 0;
    QColor m_colour = Qt::black;
    QColor m_penColour = Qt::black;
    int m_penSize = 0;
    bool m_withPen = false;  // how the control paints itself
};

}  // namespace pelorin
