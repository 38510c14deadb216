// Reading layout texts, and building widgets from them.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "ControlColours.h"
#include "DialogBuilder.h"
#include "DialogLayout.h"
#include "QtTestApp.h"

namespace {

using pelorin::ControlKind;
using pelorin::DialogLayout;

// Each control line reads KIND ID X Y WIDTH HEIGHT, then an optional quoted text and options; "#"
// lines are skipped. A "group" option on a radio starts a new radio group, so 11 and 12 form one
// group and 13 and 14 another. The id -1 stands on the group box, and frame 10 spans the 319 x 240
// units that the builder test scales to 470 x 380 pixels.
const char* const kSample = R"(# every kind once
dialog 300 200 120 "Tést \"quoted\""
frame 10 0 0 319 240
group -1 5 5 100 60 "Lens"
radio 11 10 15 40 10 "3D" group
radio 12 10 27 40 10 "Flip"
radio 13 60 15 40 10 "A" group
radio 14 60 27 40 10 "B"
edit 20 10 40 30 12 "x"
checkbox 21 50 40 40 10 "fixée"
list 22 110 5 50 40 items=a;b
combo 23 110 50 50 89 items=600;720;1200 hidden
droplist 24 110 65 50 60 items=one;two
slider 25 10 70 100 12
slider 26 170 5 12 80 disabled
button 27 10 90 20 12 "+" bitmap=IDB_NOT_DRAWN_YET
ctext 28 40 90 30 8 "OFF"
defbutton 1 130 100 30 14 "OK"
button 2 165 100 30 14 "Cancel"
)";

// Parses the text and marks the current test failed, with the parser's message, if parsing is
// refused; the layout is returned either way.
DialogLayout Parse(const char* text) {
    DialogLayout layout;
    std::string error;
    EXPECT_TRUE(pelorin::ParseDialogLayout(text, layout, error)) << error;
    return layout;
}

// Seventeen controls: the comment line and the dialog line itself are not counted among them.
TEST(DialogLayout, ReadsEveryKindAndOption) {
    const DialogLayout layout = Parse(kSample);
    EXPECT_EQ(layout.id, 300);
    EXPECT_EQ(layout.width, 200);
    EXPECT_EQ(layout.caption, "Tést \"quoted\"");
    ASSERT_EQ(layout.controls.size(), 17u);
    // Find gives a pointer to the control with that id, or null, which is checked before it is
    // used.
    const auto* combo = layout.Find(23);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->kind, ControlKind::Combo);
    EXPECT_EQ(combo->items, (std::vector<std::string>{"600", "720", "1200"}));
    EXPECT_TRUE(combo->hidden);
    EXPECT_TRUE(layout.Find(11)->groupStart);
    EXPECT_EQ(layout.Find(27)->bitmap, "IDB_NOT_DRAWN_YET");
    EXPECT_EQ(layout.Find(21)->text, "fixée");
    // controls keeps the lines in text order: index 1 is the group box, whose id -1 is accepted.
    EXPECT_EQ(layout.controls[1].id, -1);
}

// Every text must be refused, and the error must start with the expected words. A layout whose id
// is preset to 42 must keep it, so a failed parse leaves the caller's layout as it was. The line
// number counts from 1 and names the line at fault; a text with no dialog line at all carries no
// line number.
TEST(DialogLayout, RefusesMalformedTextsWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"edit 1 0 0 10 10\n", "line 1: the \"dialog\" line must come first"},
        {"dialog 1 10 10 \"a\"\nwidget 2 0 0 1 1\n", "line 2: unknown control kind \"widget\""},
        {"dialog 1 10 10 \"a\"\nedit 2 0 0 1\n", "line 2: expected: KIND ID X Y WIDTH HEIGHT"},
        {"dialog 1 10 10 \"a\"\nedit 2 0 0 1 1\nedit 2 0 0 1 1\n",
         "line 3: control id 2 used twice"},
        {"dialog 1 10 10 \"a\"\nedit 2 0 0 1 1 \"open\n", "line 2: unterminated quoted text"},
        {"dialog 1 10 10 \"a\"\nedit 2 0 0 1 1 bold\n", "line 2: unknown option \"bold\""},
        {"dialog 1 10 10 \"a\"\nedit 2 0 -3 1 1\n", "line 2: negative position or size"},
        {"dialog 1 0 10 \"a\"\n", "line 1: expected: dialog ID WIDTH HEIGHT \"Caption\""},
        {"# nothing\n", "no \"dialog\" line"},
    };
    for (const Case& c : cases) {
        DialogLayout layout;
        layout.id = 42;
        std::string error;
        EXPECT_FALSE(pelorin::ParseDialogLayout(c.text, layout, error)) << c.text;
        // rfind at position 0 is a prefix test: the message may go on past the expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(layout.id, 42);  // unchanged
    }
}

// A "\r" before each "\n" must not end up in the last token, or the numbers and caption would be
// misread.
TEST(DialogLayout, AcceptsCrLfLines) {
    const DialogLayout layout = Parse("dialog 5 10 10 \"a\"\r\nedit 2 0 0 1 1\r\n");
    ASSERT_EQ(layout.controls.size(), 1u);
}

// Units scale by 470/319 across and 380/240 down, rounded down: 170 * 470 / 319 = 250.5 gives 250,
// and 6 * 380 / 240 = 9.5 gives 9.
TEST(DialogBuilder, DialogUnitsScaleToThePreviewFrameSize) {
    // The main window's preview frame: 319 x 240 units at (170, 6).
    EXPECT_EQ(pelorin::DialogRectToPixels(170, 6, 319, 240), QRect(250, 9, 470, 380));
    // One unit still gives a pixel: 470 / 319 = 1.47 and 380 / 240 = 1.58 both round down to 1.
    EXPECT_EQ(pelorin::DialogRectToPixels(0, 0, 1, 1), QRect(0, 0, 1, 1));
    // Neighbours stay flush: the right edge of one is the left edge of the next.
    const QRect a = pelorin::DialogRectToPixels(10, 10, 7, 7);
    // The edges are scaled rather than the sizes. Unit 10 maps to 14 and unit 17 to 25, so a is 11
    // pixels wide and ends at 24, where b begins at 25.
    const QRect b = pelorin::DialogRectToPixels(17, 17, 7, 7);
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(a.bottom() + 1, b.top());
}

// The dialog's size follows the same scale: 200 units give 294 pixels across and 120 give 190
// down.
TEST(DialogBuilder, BuildsEveryControlFindableById) {
    EnsureQtApp();
    QDialog dialog;
    pelorin::BuildDialog(Parse(kSample), dialog);
    // Shown, so that isVisible reports the hidden option on the combo and not merely an unshown
    // dialog.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Tést \"quoted\"");
    EXPECT_EQ(dialog.size(), QSize(200 * 470 / 319, 120 * 380 / 240));

    EXPECT_NE(pelorin::FindControlAs<QFrame>(dialog, 10), nullptr);
    EXPECT_EQ(pelorin::FindControl(dialog, 10)->geometry(), QRect(0, 0, 470, 380));
    EXPECT_NE(pelorin::FindControlAs<QRadioButton>(dialog, 11), nullptr);
    EXPECT_NE(pelorin::FindControlAs<QLineEdit>(dialog, 20), nullptr);
    EXPECT_NE(pelorin::FindControlAs<QCheckBox>(dialog, 21), nullptr);
    ASSERT_NE(pelorin::FindControlAs<QListWidget>(dialog, 22), nullptr);
    EXPECT_EQ(pelorin::FindControlAs<QListWidget>(dialog, 22)->count(), 2);
    auto* combo = pelorin::FindControlAs<QComboBox>(dialog, 23);
    ASSERT_NE(combo, nullptr);
    // The combo kind gives an editable box; droplist, checked below, gives a fixed one.
    EXPECT_TRUE(combo->isEditable());
    EXPECT_FALSE(combo->isVisible());
    // A layout height of 89 units is 140 pixels, which the closed box must stay under.
    EXPECT_LT(combo->height(), 89 * 380 / 240);  // the closed box, not its list
    EXPECT_FALSE(pelorin::FindControlAs<QComboBox>(dialog, 24)->isEditable());
    // The orientation follows the shape: 100 x 12 lies across, 12 x 80 stands upright.
    EXPECT_EQ(pelorin::FindControlAs<QSlider>(dialog, 25)->orientation(), Qt::Horizontal);
    EXPECT_EQ(pelorin::FindControlAs<QSlider>(dialog, 26)->orientation(), Qt::Vertical);
    EXPECT_FALSE(pelorin::FindControl(dialog, 26)->isEnabled());
    // A bitmap that is not drawn yet leaves the button's text.
    EXPECT_EQ(pelorin::FindControlAs<QPushButton>(dialog, 27)->text(), "+");
    EXPECT_EQ(pelorin::FindControlAs<QLabel>(dialog, 28)->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    EXPECT_TRUE(pelorin::FindControlAs<QPushButton>(dialog, 1)->isDefault());
    EXPECT_EQ(pelorin::FindControl(dialog, 999), nullptr);

    // Two radio groups of two.
    QButtonGroup* lens = pelorin::FindRadioGroup(dialog, 11);
    QButtonGroup* other = pelorin::FindRadioGroup(dialog, 13);
    ASSERT_TRUE(lens && other);
    EXPECT_EQ(lens->buttons().size(), 2);
    EXPECT_EQ(other->buttons().size(), 2);
}

// The dialog takes a grey-blue background with black text. Edits, lists and combos get a lighter
// base with black text, while buttons keep the application palette.
TEST(DialogBuilder, ControlColours) {
    EnsureQtApp();
    QDialog dialog;
    pelorin::BuildDialog(Parse(kSample), dialog);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(150, 150, 160));
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));
    for (int id : {20, 22, 23}) {
        const QPalette p = pelorin::FindControl(dialog, id)->palette();
        EXPECT_EQ(p.color(QPalette::Base), QColor(200, 200, 210)) << id;
        EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::black)) << id;
    }
    // Buttons keep the style's colours.
    EXPECT_EQ(pelorin::FindControl(dialog, 1)->palette().color(QPalette::Button),
              QApplication::palette().color(QPalette::Button));
    // The colour reaches the screen: a pixel of the dialog's background.
    dialog.show();
    // A pixel near the top right corner is read from the painted dialog, so the palette is checked
    // as it is drawn and not only as it is set.
    EXPECT_EQ(dialog.grab().toImage().pixelColor(dialog.width() - 2, 2), QColor(150, 150, 160));
}

// A fresh dialog for each id, since the result of the first run would stay on the dialog. Id 1
// must accept and id 2 must reject, and either one hides the dialog.
TEST(DialogBuilder, OkAndCancelEndTheDialog) {
    EnsureQtApp();
    for (int id : {1, 2}) {
        QDialog dialog;
        pelorin::BuildDialog(Parse(kSample), dialog);
        dialog.show();
        pelorin::FindControlAs<QPushButton>(dialog, id)->click();
        EXPECT_EQ(dialog.result(), id == 1 ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Every layout id the program carries must load and build, 189 among them. An id outside the list,
// 4711, must fail to load.
TEST(DialogBuilder, EveryCompiledInLayoutBuilds) {
    EnsureQtApp();
    const std::vector<int> ids = pelorin::AvailableDialogLayouts();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 189), ids.end());
    for (int id : ids) {
        DialogLayout layout;
        std::string error;
        ASSERT_TRUE(pelorin::LoadDialogLayout(id, layout, error)) << error;
        QDialog dialog;
        pelorin::BuildDialog(layout, dialog);
        for (const auto& c : layout.controls)
            if (c.id != -1) {
                EXPECT_NE(pelorin::FindControl(dialog, c.id), nullptr) << id << ":" << c.id;
            }
    }
    DialogLayout layout;
    std::string error;
    EXPECT_FALSE(pelorin::LoadDialogLayout(4711, layout, error));
}

}  // namespace
