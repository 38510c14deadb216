/*
 * Implements the two-way binding of FieldExchange. Each binding looks up its control by id, then
 * either writes the field into it or parses the control back into the field, depending on the
 * direction fixed at construction. The first failed read sets m_failed, shows a message through
 * the current desktop and focuses the control. Every later binding then returns at once, so the
 * fields after the failure keep their values and Ok() reports false.
 */
#include "FieldExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Desktop.h"
#include "DialogBuilder.h"

namespace pelorin {
namespace {

// Strips spaces and tabs only; text made of nothing but blanks gives an empty string, which both
// parsers then reject.
std::string Trimmed(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

// Reads edits, labels and combo boxes; any other control, or a null one, reads as empty text, so a
// number binding on it fails to parse.
std::string ControlText(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText().toStdString();
    return {};
}

void SetControlText(QWidget* control, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(t);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(t);
}

std::string FormatRangeFloat(float v) {
    return FieldExchange::FormatFloat(v);
}

}  // namespace

FieldExchange::FieldExchange(QWidget& dialog, Direction direction)
    : m_dialog(dialog), m_direction(direction) {}

std::string FieldExchange::FormatFloat(float value) {
    char buf[64];
    // Six significant digits in the shortest general form, whatever the locale: 0.5f gives "0.5",
    // 1234567.0f gives "1.23457e+06".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    if (ec != std::errc())
        return "0";
    return std::string(buf, end);
}

bool FieldExchange::ParseFloat(const std::string& text, float& value) {
    std::string t = Trimmed(text);
    // std::from_chars rejects a leading '+', so one is removed here first.
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    // A French keyboard types the decimal comma; accept it as the point.
    if (t.find('.') == std::string::npos) {
        // Only the first comma is replaced, and only when no point is present: "1,5" reads as 1.5,
        // while "1.5,2" keeps its comma and fails below.
        size_t comma = t.find(',');
        if (comma != std::string::npos)
            t[comma] = '.';
    }
    if (t.empty())
        return false;
    double d = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, d);
    // Rejects trailing characters ("2x") and the infinities and NaN that from_chars accepts in
    // text form.
    if (ec != std::errc() || p != end || !std::isfinite(d))
        return false;
    // Values beyond the largest finite float are refused rather than converted, since converting
    // an out-of-range double to float is undefined.
    if (std::fabs(d) > 3.4028234663852886e38)
        return false;
    value = static_cast<float>(d);
    return true;
}

bool FieldExchange::ParseInt(const std::string& text, int& value) {
    std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    const char* end = t.data() + t.size();
    // from_chars reports values outside int as out of range, so "99999999999" fails instead of
    // wrapping.
    auto [p, ec] = std::from_chars(t.data(), end, value);
    return ec == std::errc() && p == end;
}

void FieldExchange::Fail(QWidget* control, const std::string& message) {
    // Once set, Skip() makes every later binding of this exchange return at once.
    m_failed = true;
    CurrentDesktop().Message(&m_dialog, message);
    if (control) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

void FieldExchange::Int(int id, int& value) {
    if (Skip())
        return;
    QWidget* c = FindControl(m_dialog, id);
    if (!Reading()) {
        SetControlText(c, std::to_string(value));
        return;
    }
    int v = 0;
    if (!ParseInt(ControlText(c), v))
        return Fail(c, "Please enter a whole number.");
    value = v;
}

void FieldExchange::Int(int id, int& value, int min, int max) {
    if (Skip())
        return;
    // The range is checked only when reading; writing shows the field as it is, even outside
    // min..max.
    if (!Reading())
        return Int(id, value);
    QWidget* c = FindControl(m_dialog, id);
    int v = 0;
    // The range is inclusive: with 2 and 40, both 2 and 40 are accepted and 41 fails.
    if (!ParseInt(ControlText(c), v) || v < min || v > max)
        return Fail(c, "Please enter a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ".");
    value = v;
}

void FieldExchange::Float(int id, float& value) {
    if (Skip())
        return;
    QWidget* c = FindControl(m_dialog, id);
    if (!Reading()) {
        SetControlText(c, FormatFloat(value));
        return;
    }
    float v = 0;
    if (!ParseFloat(ControlText(c), v))
        return Fail(c, "Please enter a number.");
    value = v;
}

void FieldExchange::Float(int id, float& value, float min, float max) {
    if (Skip())
        return;
    if (!Reading())
        return Float(id, value);
    QWidget* c = FindControl(m_dialog, id);
    float v = 0;
    if (!ParseFloat(ControlText(c), v) || v < min || v > max)
        return Fail(c, "Please enter a number from " + FormatRangeFloat(min) + " to " +
                           FormatRangeFloat(max) + ".");
    value = v;
}

void FieldExchange::Text(int id, std::string& value) {
    if (Skip())
        return;
    QWidget* c = FindControl(m_dialog, id);
    if (Reading())
        value = ControlText(c);
    else
        SetControlText(c, value);
}

void FieldExchange::Check(int id, int& value) {
    if (Skip())
        return;
    auto* box = FindControlAs<QAbstractButton>(m_dialog, id);
    if (!box)
        return;
    if (Reading())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void FieldExchange::Radio(int firstId, int& index) {
    if (Skip())
        return;
    QButtonGroup* group = FindRadioGroup(m_dialog, firstId);
    if (!group)
        return;
    if (Reading()) {
        // checkedId() is -1 when no button of the group is checked.
        index = group->checkedId();
        return;
    }
    // An exclusive group cannot be cleared; -1 (or an index past the group)
    // leaves every button unchecked.
    group->setExclusive(false);
    // Each button is checked exactly when the id the group gave it equals index.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == index);
    group->setExclusive(true);
}

void FieldExchange::Slider(int id, int& position) {
    if (Skip())
        return;
    auto* slider = FindControlAs<QSlider>(m_dialog, id);
    if (!slider)
        return;
    if (Reading())
        position = slider->value();
    else
        slider->setValue(position);
}

void FieldExchange::ComboText(int id, std::string& value) {
    if (Skip())
        return;
    auto* combo = FindControlAs<QComboBox>(m_dialog, id);
    if (!combo)
        return;
    if (Reading()) {
        value = combo->currentText().toStdString();
        return;
    }
    const QString t = QString::fromStdString(value);
    // An editable combo takes any text; a fixed list selects the matching entry and keeps its
    // current selection when none matches.
    if (combo->isEditable()) {
        combo->setEditText(t);
    } else {
        int i = combo->findText(t);
        if (i >= 0)
            combo->setCurrentIndex(i);
    }
}

}  // namespace pelorin
