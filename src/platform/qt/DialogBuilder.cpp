/*
 * Turns a parsed DialogLayout into child widgets of a given widget. Each control becomes one Qt
 * widget, placed by converting dialog units to pixels and named "ctl_<id>" for lookup. Consecutive
 * radio buttons share one QButtonGroup until a group flag or a control that is not text starts or
 * ends a run. FitButtonPictures and FitTexts run afterwards and shrink icons and fonts to the
 * rectangles that BuildDialog set.
 */
#include "DialogBuilder.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "ControlColours.h"

namespace pelorin {
namespace {

QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// AlignTop keeps the first line at the top of a tall rectangle; word wrap lets a long text use the
// extra lines.
QLabel* MakeLabel(const ControlLayout& c, Qt::Alignment align, QWidget& parent) {
    auto* label = new QLabel(Utf8(c.text), &parent);
    label->setAlignment(align | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QPushButton* MakeButton(const ControlLayout& c, QWidget& parent) {
    auto* button = new QPushButton(Utf8(c.text), &parent);
    // Without auto-default, Enter does not press whichever button has focus; only the
    // DefaultButton kind becomes the default.
    button->setAutoDefault(false);
    if (!c.bitmap.empty()) {
        const QString path = QStringLiteral(":/bitmaps/%1.png").arg(Utf8(c.bitmap));
        // A missing picture leaves the button showing its text; a found one replaces the text,
        // which moves to the tooltip.
        if (QFile::exists(path)) {
            QIcon icon(path);
            button->setText(QString());
            button->setIcon(icon);
            button->setToolTip(Utf8(c.text));
        }
    }
    return button;
}

QWidget* MakeControl(const ControlLayout& c, QWidget& dialog) {
    switch (c.kind) {
        case ControlKind::Text:
            return MakeLabel(c, Qt::AlignLeft, dialog);
        case ControlKind::CentredText:
            return MakeLabel(c, Qt::AlignHCenter, dialog);
        case ControlKind::RightText:
            return MakeLabel(c, Qt::AlignRight, dialog);
        case ControlKind::Frame: {
            auto* frame = new QFrame(&dialog);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(1);
            return frame;
        }
        case ControlKind::Group: {
            auto* group = new QGroupBox(Utf8(c.text), &dialog);
            // The frame runs through the middle of the title, so the box
            // fills its layout rectangle as the layouts expect.
            group->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid rgb(96, 96, 106); border-radius: 2px;"
                " margin-top: 0.6em; }"
                "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
            return group;
        }
        case ControlKind::Button:
            return MakeButton(c, dialog);
        case ControlKind::DefaultButton: {
            QPushButton* b = MakeButton(c, dialog);
            b->setDefault(true);
            return b;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(Utf8(c.text), &dialog);
            ApplyFieldColours(*edit);
            return edit;
        }
        case ControlKind::List: {
            auto* list = new QListWidget(&dialog);
            for (const std::string& item : c.items)
                list->addItem(Utf8(item));
            ApplyFieldColours(*list);
            return list;
        }
        case ControlKind::Combo:
        case ControlKind::DropList: {
            auto* combo = new QComboBox(&dialog);
            combo->setEditable(c.kind == ControlKind::Combo);
            for (const std::string& item : c.items)
                combo->addItem(Utf8(item));
            ApplyFieldColours(*combo);
            return combo;
        }
        case ControlKind::Checkbox:
            return new QCheckBox(Utf8(c.text), &dialog);
        case ControlKind::Radio:
            return new QRadioButton(Utf8(c.text), &dialog);
        case ControlKind::Slider: {
            // Orientation follows the rectangle: a 10 x 50 unit slider is vertical, and equal
            // sides give a horizontal one.
            auto* slider = new QSlider(c.height > c.width ? Qt::Vertical : Qt::Horizontal, &dialog);
            // Sliders run from 0 to 100, whole steps, as the windows expect.
            slider->setRange(0, 100);
            return slider;
        }
    }
    return nullptr;
}

}  // namespace

// Font and palette set on the dialog are inherited by every control created below.
void BuildDialog(const DialogLayout& layout, QWidget& dialog) {
    dialog.setWindowTitle(Utf8(layout.caption));
    // The layouts were drawn for a small 8-point dialog font; a fixed pixel
    // size keeps texts inside their rectangles whatever the desktop's font size.
    QFont font = dialog.font();
    font.setPixelSize(11);
    // The layouts' rectangles were made for a narrow font; a condensed face
    // (or Qt's horizontal stretch where none is installed) keeps words whole.
    font.setStretch(QFont::SemiCondensed);
    dialog.setFont(font);
    ApplyDialogColours(dialog);
    // Converting (0, 0, width, height) gives the client size, so a 319 x 240 layout becomes a
    // fixed 470 x 380 pixels that matches the absolute control positions.
    const QRect client = DialogRectToPixels(0, 0, layout.width, layout.height);
    dialog.setFixedSize(client.size());

    QButtonGroup* radioGroup = nullptr;
    int radioIndex = 0;
    std::vector<QWidget*> groupBoxes;
    for (const ControlLayout& c : layout.controls) {
        QWidget* w = MakeControl(c, dialog);
        if (!w)
            continue;
        // Controls with id -1 get no name, so FindControl cannot reach them.
        if (c.id != -1)
            w->setObjectName(QStringLiteral("ctl_%1").arg(c.id));
        QRect r = DialogRectToPixels(c.x, c.y, c.width, c.height);
        // A combo box's height in a layout includes its open list.
        if (c.kind == ControlKind::Combo || c.kind == ControlKind::DropList)
            r.setHeight(std::min(r.height(), w->sizeHint().height()));
        w->setGeometry(r);
        w->setVisible(!c.hidden);
        w->setEnabled(!c.disabled);
        if (c.kind == ControlKind::Group)
            groupBoxes.push_back(w);

        if (c.kind == ControlKind::Radio) {
            // A new group starts at a radio marked group, or at the first radio after a run ended.
            // The group is named after that button's id, which is why FindRadioGroup takes the
            // first button's id.
            if (c.groupStart || !radioGroup) {
                radioGroup = new QButtonGroup(&dialog);
                radioGroup->setObjectName(QStringLiteral("group_%1").arg(c.id));
                radioIndex = 0;
            }
            // Ids within a group count 0, 1, 2 in layout order; checkedId returns these.
            radioGroup->addButton(static_cast<QRadioButton*>(w), radioIndex++);
        } else if (c.kind != ControlKind::Group && c.kind != ControlKind::Text &&
                   c.kind != ControlKind::CentredText && c.kind != ControlKind::RightText) {
            // Any other control ends the radio group, as in a tab order.
            radioGroup = nullptr;
        }

        // For a canvas that is not a QDialog the cast fails, and buttons 1 and 2 stay unconnected.
        if (auto* dlg = qobject_cast<QDialog*>(&dialog)) {
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                if (c.id == 1)
                    QObject::connect(button, &QPushButton::clicked, dlg, &QDialog::accept);
                if (c.id == 2)
                    QObject::connect(button, &QPushButton::clicked, dlg, &QDialog::reject);
            }
        }
    }
    // Group boxes frame other controls and must never cover them.
    for (QWidget* g : groupBoxes)
        g->lower();
}

QWidget* FindControl(const QWidget& dialog, int id) {
    return dialog.findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id));
}

QButtonGroup* FindRadioGroup(const QWidget& dialog, int firstId) {
    return dialog.findChild<QButtonGroup*>(QStringLiteral("group_%1").arg(firstId));
}

void FitButtonPictures(QWidget& canvas) {
    for (QPushButton* button : canvas.findChildren<QPushButton*>()) {
        if (button->icon().isNull())
            continue;
        // Icons are square: the button's shorter edge less 6 pixels, never below 8. A 40 x 24
        // button gets 18-pixel icons.
        const int side = std::max(8, std::min(button->width(), button->height()) - 6);
        button->setIconSize(QSize(side, side));
    }
}

void FitTexts(QWidget& canvas) {
    // Shrinks the font one pixel at a time until text fits room or the size reaches 8, where text
    // may still overflow. A font set in points reports pixel size -1 and is left alone.
    auto fit = [](QWidget* w, const QString& text, int room) {
        QFont font = w->font();
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPixelSize(font.pixelSize() - 1);
        if (font != w->font())
            w->setFont(font);
    };
    // The font is re-read on each call, so every word can only shrink it further; the label ends
    // at the size its widest word needs.
    for (QLabel* label : canvas.findChildren<QLabel*>())
        // Wrapped labels break between words; each word must fit.
        for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts))
            fit(label, word, label->width());
    for (QAbstractButton* button : canvas.findChildren<QAbstractButton*>()) {
        // Buttons whose text moved to the tooltip are skipped.
        if (button->text().isEmpty())
            continue;
        // Check boxes and radio buttons lose 20 pixels to their indicator, and push buttons lose
        // 8. An icon takes its width plus 4, so a 100-pixel check box leaves 80 pixels for text.
        const bool indicator =
            qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        fit(button, button->text(), button->width() - (indicator ? 20 : 8) - iconRoom);
    }
}

}  // namespace pelorin
