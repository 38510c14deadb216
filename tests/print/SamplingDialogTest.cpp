// Dialog 189: its controls by id, the defaults it shows, and reading that
// stops at the first bad field in the order delta, images, lines, line width.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../platform_qt/QtTestApp.h"
#include "DialogBuilder.h"
#include "SamplingDialog.h"
#include "ScriptedDesktop.h"

namespace {

using pelorin::SamplingDialog;

// Every numeric field of the dialog is a line edit found by its control id; apart from the first
// test, callers dereference the result unchecked.
QLineEdit* Edit(const SamplingDialog& d, int id) {
    return pelorin::FindControlAs<QLineEdit>(d, id);
}

TEST(SamplingDialog, HasEveryControlOfItsLayoutAndShowsTheDefaults) {
    EnsureQtApp();
    SamplingDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Echantillonage");
    for (int id : {SamplingDialog::kLines, SamplingDialog::kDelta, SamplingDialog::kImages,
                   SamplingDialog::kLineWidth})
        EXPECT_NE(Edit(dialog, id), nullptr) << id;
    // OK and Cancel are looked up by the fixed ids 1 and 2, not by their text.
    auto* ok = pelorin::FindControlAs<QPushButton>(dialog, 1);
    auto* cancel = pelorin::FindControlAs<QPushButton>(dialog, 2);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"Nombre de lignes", "Delta", "Nombre d'images", "Largeur de ligne"})
        EXPECT_TRUE(labels.contains(text)) << text;

    // The defaults: 10 lines, delta 0.05, 6 images and a line width of 10.
    EXPECT_EQ(Edit(dialog, SamplingDialog::kLines)->text(), "10");
    EXPECT_EQ(Edit(dialog, SamplingDialog::kDelta)->text(), "0.05");
    EXPECT_EQ(Edit(dialog, SamplingDialog::kImages)->text(), "6");
    EXPECT_EQ(Edit(dialog, SamplingDialog::kLineWidth)->text(), "10");
}

// One field set to one text, and whether OK must then close the dialog.
struct ReadCase {
    int id;
    const char* text;
    bool accepted;
};

class SamplingDialogRange : public testing::TestWithParam<ReadCase> {};

// Only the field under test is changed; the others keep their in-range defaults, so the verdict
// rests on c.text alone.
TEST_P(SamplingDialogRange, OkAcceptsValuesInsideTheRangesOnly) {
    EnsureQtApp();
    const ReadCase& c = GetParam();
    pelorin::ScriptedDesktop desktop;
    SamplingDialog dialog;
    dialog.show();
    Edit(dialog, c.id)->setText(c.text);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    // A refusal shows exactly one message, owned by the dialog, and leaves it open.
    EXPECT_EQ(desktop.messages.size(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
        EXPECT_TRUE(dialog.isVisible());  // stays open
        EXPECT_EQ(desktop.messageOwners[0], &dialog);
    }
}

// By id the cases bound 1118 to whole numbers 1 to 25, 1119 to 0 to 1 (a comma decimal "0,1" is
// read as well), 1120 to whole numbers 2 to 40, and 1121 to 3 to 1000, refusing empty text and a
// unit suffix.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SamplingDialogRange,
    testing::Values(
        ReadCase{1118, "1", true}, ReadCase{1118, "25", true}, ReadCase{1118, "0", false},
        ReadCase{1118, "26", false}, ReadCase{1118, "2.5", false}, ReadCase{1119, "0", true},
        ReadCase{1119, "1", true}, ReadCase{1119, "0,1", true}, ReadCase{1119, "-0.01", false},
        ReadCase{1119, "1.01", false}, ReadCase{1119, "nan", false}, ReadCase{1120, "2", true},
        ReadCase{1120, "40", true}, ReadCase{1120, "1", false}, ReadCase{1120, "41", false},
        ReadCase{1121, "3", true}, ReadCase{1121, "1000", true}, ReadCase{1121, "2.99", false},
        ReadCase{1121, "1000.5", false}, ReadCase{1121, "", false}, ReadCase{1121, "12cm", false}),
    [](const testing::TestParamInfo<ReadCase>& i) {
        // Ids repeat across cases, so the index keeps names unique, for example "1118_0_accepted".
        std::string name = std::to_string(i.param.id) + "_" + std::to_string(i.index);
        return name + (i.param.accepted ? "_accepted" : "_refused");
    });

TEST(SamplingDialog, ReadingStopsAtTheFirstBadFieldInExchangeOrder) {
    EnsureQtApp();
    pelorin::ScriptedDesktop desktop;
    SamplingDialog dialog;
    dialog.show();
    // delta and images are read before lines; line width after it.
    Edit(dialog, SamplingDialog::kDelta)->setText("0.2");
    Edit(dialog, SamplingDialog::kImages)->setText("8");
    Edit(dialog, SamplingDialog::kLines)->setText("30");
    Edit(dialog, SamplingDialog::kLineWidth)->setText("1");  // also bad, never reached
    dialog.accept();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].find("1 to 25"), std::string::npos) << desktop.messages[0];
    // Fields read before the bad one are already stored in parameters, while lines and line width
    // keep their default 10.
    EXPECT_FLOAT_EQ(dialog.parameters.delta, 0.2f);
    EXPECT_EQ(dialog.parameters.images, 8);
    EXPECT_EQ(dialog.parameters.lines, 10);
    EXPECT_FLOAT_EQ(dialog.parameters.lineWidth, 10.0f);
    // Focus is only reported in the active window, so an inactive test window passes without it.
    EXPECT_TRUE(Edit(dialog, SamplingDialog::kLines)->hasFocus() || !dialog.isActiveWindow());

    // Mended, OK goes through with every value read.
    Edit(dialog, SamplingDialog::kLines)->setText("12");
    Edit(dialog, SamplingDialog::kLineWidth)->setText("7.5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.parameters.lines, 12);
    EXPECT_FLOAT_EQ(dialog.parameters.lineWidth, 7.5f);
    // The second OK adds no message: the count is still the one from the first refusal.
    EXPECT_EQ(desktop.messages.size(), 1u);
}

TEST(SamplingDialog, CancelKeepsTheFields) {
    EnsureQtApp();
    SamplingDialog dialog;
    dialog.show();
    Edit(dialog, SamplingDialog::kLines)->setText("3");
    pelorin::FindControlAs<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel leaves parameters as they were, with lines at 10, although the field shows 3.
    EXPECT_EQ(dialog.parameters.lines, 10);
}

}  // namespace
