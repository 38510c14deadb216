#pragma once
// Moves a dialog's fields to its controls or back, all at once. A dialog
// lists its bindings in one function that runs in either direction:
//
//     bool SamplingDialog::Exchange(FieldExchange& fx) {
//         fx.Float(1119, delta, 0.0f, 1.0f);
//         fx.Int(1120, images, 2, 40);
//         return fx.Ok();
//     }
//
// Reading stops at the first value that does not parse or lies outside its
// range: the user is told why (owner: the dialog), the control gets the focus
// with its text selected, and the fields after it keep their values.
#include <string>

class QWidget;

namespace pelorin {

class FieldExchange {
  public:
    enum class Direction { ToControls, FromControls };

    FieldExchange(QWidget& dialog, Direction direction);

    bool Reading() const { return m_direction == Direction::FromControls; }
    bool Ok() const { return !m_failed; }

    // Edit text <-> number. Without a range any parsable value is taken.
    void Int(int id, int& value);
    void Int(int id, int& value, int min, int max);
    void Float(int id, float& value);
    void Float(int id, float& value, float min, float max);
    // Edit or static text <-> text (UTF-8).
    void Text(int id, std::string& value);
    // Checkbox <-> 0 or 1.
    void Check(int id, int& value);
    // Radio group starting at firstId <-> index of the checked button, -1 for none.
    void Radio(int firstId, int& index);
    // Slider <-> position.
    void Slider(int id, int& position);
    // Combo box <-> its text (the field of an editable one, else the selected entry).
    void ComboText(int id, std::string& value);

    // Number formats of the exchange, kept apart for tests and for windows that
    // format a field the same way: floats are written with 6 significant
    // digits and read with '.' or ',' as decimal mark, whatever the locale.
    static std::string FormatFloat(float value);
    static bool ParseFloat(const std::string& text, float& value);
    static bool ParseInt(const std::string& text, int& value);

  private:
    bool Skip() const { return m_failed; }
    void Fail(QWidget* control, const std::string& message);

    QWidget& m_dialog;
    Direction m_direction;
    bool m_failed = false;
};

}  // namespace pelorin
