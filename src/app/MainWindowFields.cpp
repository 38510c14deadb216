// The main window's typed fields: the print size, the margin, the lens and the
// repetition counts take whatever is typed and are checked when the user is
// done with them (Return, leaving the field, or going on with a button); a
// value that cannot be used is refused with a message and the previous value
// comes back. Also the line beside the margin with the margin the computed
// picture carries, and the status line under the window's controls.
#include <QLabel>
#include <QLineEdit>

#include "Desktop.h"
#include "DialogBuilder.h"
#include "FieldExchange.h"
#include "MainWindow.h"
#include "MainWindowControls.h"

namespace pelorin {

namespace {

// The largest print the fields take (the engine refuses larger pictures with
// its own reasons); the same ranges as the field exchange's.
constexpr float kMaxPrintWidthCm = 1000.0f;
constexpr float kMaxPrintHeightCm = 10000.0f;
constexpr float kMaxMarginMm = 1000.0f;

std::string Number(float value) {
    return FieldExchange::FormatFloat(value);
}

std::string SizeRangeMessage(const char* side, float max) {
    return std::string("La ") + side + " doit être supérieure à 0 cm et au plus " + Number(max) +
           " cm.";
}

}  // namespace

QLineEdit* MainWindow::Edit(int id) const {
    return FindControlAs<QLineEdit>(*m_canvas, id);
}

bool MainWindow::FinishTyping() {
    for (int id : {main_ctl::kPrintWidth, main_ctl::kPrintHeight, main_ctl::kMargin, main_ctl::kLpi,
                   main_ctl::kRepeatHeight, main_ctl::kRepeatWidth, main_ctl::kRepeatCount}) {
        if (!FinishField(id))
            return false;
    }
    return true;
}

bool MainWindow::FinishField(int id) {
    QLineEdit* edit = Edit(id);
    if (!edit || !edit->isModified())
        return true;
    // Taken (or refused) once: a message box taking the focus must not ask again.
    edit->setModified(false);
    const std::string text = edit->text().toStdString();
    std::string refusal;
    switch (id) {
        case main_ctl::kPrintWidth:
        case main_ctl::kPrintHeight:
            refusal = TakePrintSize(id == main_ctl::kPrintWidth, text);
            break;
        case main_ctl::kMargin: {
            float margin = 0.0f;
            if (!FieldExchange::ParseFloat(text, margin) || margin < 0.0f || margin > kMaxMarginMm)
                refusal = "La marge doit être comprise entre 0 et " + Number(kMaxMarginMm) + " mm.";
            else
                m_settings.marginMm = margin;
            break;
        }
        case main_ctl::kLpi:
            // Read as typed already (the lens preview follows it); written
            // back in its own format now.
            break;
        default: {
            int count = 0;
            if (!FieldExchange::ParseInt(text, count)) {
                refusal = "Please enter a whole number.";
            } else if (id == main_ctl::kRepeatCount) {
                m_repeatCount = count;
            } else if (id == main_ctl::kRepeatWidth) {
                m_repeatWidth = count;
            } else {
                m_repeatHeight = count;
            }
            break;
        }
    }
    // The field shows the value now held: the one typed, or the previous one.
    WriteControls();
    if (!refusal.empty()) {
        CurrentDesktop().Message(this, refusal);
        return false;
    }
    return true;
}

std::string MainWindow::TakePrintSize(bool width, const std::string& text) {
    const int mode = m_project.mode;
    const bool fixedHere = width ? m_settings.fixedWidth : m_settings.fixedHeight;
    const bool fixedOther = width ? m_settings.fixedHeight : m_settings.fixedWidth;
    // A size marked "fixée" does not follow the keyboard outside "Calcul"
    // (its field is read-only then); nothing at all in "Impression".
    if (mode == kModePrint || (mode != kModeCompute && fixedHere))
        return {};
    float& here = width ? m_settings.printWidthCm : m_settings.printHeightCm;
    float& other = width ? m_settings.printHeightCm : m_settings.printWidthCm;
    const float maxHere = width ? kMaxPrintWidthCm : kMaxPrintHeightCm;
    const float maxOther = width ? kMaxPrintHeightCm : kMaxPrintWidthCm;
    float typed = 0.0f;
    if (!FieldExchange::ParseFloat(text, typed) || !(typed > 0.0f) || typed > maxHere)
        return SizeRangeMessage(width ? "largeur" : "hauteur", maxHere);
    // Typing one side keeps the print's proportions when the other follows.
    const double otherPerHere = static_cast<double>(other) / static_cast<double>(here);
    const bool coupled = !fixedOther || mode == kModeCompute;
    const double newOther = coupled ? typed * otherPerHere : static_cast<double>(other);
    if (!(newOther > 0.0) || newOther > maxOther)
        return SizeRangeMessage(width ? "hauteur" : "largeur", maxOther);
    const float old = here;
    here = typed;
    other = static_cast<float>(newOther);
    if (!fixedHere) {
        // A free side follows the zone, and the zone follows it when typed.
        const int a = width ? 0 : 1;
        const int b = width ? 2 : 3;
        m_project.sub[b] = static_cast<int>(
            m_project.sub[a] + static_cast<double>(m_project.sub[b] - m_project.sub[a]) *
                                   static_cast<double>(typed) / static_cast<double>(old));
        RedrawPreview(-1);
    }
    return {};
}

void MainWindow::ShowFieldStates() {
    // The sizes that cannot be typed over are read-only, so the keyboard
    // never seems to be ignored.
    const int mode = m_project.mode;
    const bool unlocked = mode == kModeCompute;
    Edit(main_ctl::kPrintWidth)
        ->setReadOnly(mode == kModePrint || (!unlocked && m_settings.fixedWidth));
    Edit(main_ctl::kPrintHeight)
        ->setReadOnly(mode == kModePrint || (!unlocked && m_settings.fixedHeight));
    // Beside the margin typed: the margin the computed picture carries.
    QString printed;
    if (mode == kModePrint && !m_project.resultImage.IsEmpty() && m_settings.printedMarginMm > 0.0f)
        printed = QStringLiteral("imprimée : %1 mm").arg(m_settings.printedMarginMm, 0, 'f', 2);
    FindControlAs<QLabel>(*m_canvas, main_ctl::kPrintedMargin)->setText(printed);
}

void MainWindow::ShowStatus(const std::string& text) {
    FindControlAs<QLabel>(*m_canvas, main_ctl::kStatusLine)->setText(QString::fromStdString(text));
}

std::string MainWindow::StatusText() const {
    return FindControlAs<QLabel>(*m_canvas, main_ctl::kStatusLine)->text().toStdString();
}

}  // namespace pelorin
