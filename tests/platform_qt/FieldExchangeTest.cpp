// Field exchange in both directions, and reading that stops at the first bad field.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "DialogBuilder.h"
#include "FieldExchange.h"
#include "QtTestApp.h"
#include "ScriptedDesktop.h"

namespace {

using pelorin::FieldExchange;

// Three edits, a checkbox, two radios of one group starting at 14, a slider, an editable combo and
// a fixed droplist.
const char* const kLayout = R"(dialog 1 200 100 "Fields"
edit 10 0 0 30 10
edit 11 0 12 30 10
edit 12 0 24 30 10
checkbox 13 40 0 30 10 "c"
radio 14 40 12 30 10 "a" group
radio 15 40 24 30 10 "b"
slider 16 80 0 60 10
combo 17 80 12 60 40 items=600;720;1200
droplist 18 80 30 60 40 items=x;y
)";

// The defaults are the values the round trip expects. Exchange names each field once with its
// control id, and the same call serves both directions, so writing and reading cannot list
// different fields. The Int and Float bounds are the ones the reading messages quote.
struct Fields {
    int count = 7;
    float size = 62.4f;
    std::string name = "vue";
    int check = 1;
    int radio = 1;
    int slider = 30;
    std::string combo = "720";
    std::string pick = "y";

    void Exchange(FieldExchange& fx) {
        fx.Int(10, count, 0, 100);
        fx.Float(11, size, 0.0f, 200.0f);
        fx.Text(12, name);
        fx.Check(13, check);
        // The radio field is an index within the group that starts at 14, so 1 stands for button
        // 15.
        fx.Radio(14, radio);
        fx.Slider(16, slider);
        fx.ComboText(17, combo);
        fx.ComboText(18, pick);
    }
};

// Each test builds the dialog from kLayout in SetUp. Write and Read each make a FieldExchange for
// one direction and run Exchange through it, and Read reports Ok() afterwards. The slider is given
// the range 0 to 100 so that the value 30 is kept as written.
class FieldExchangeTest : public testing::Test {
  protected:
    void SetUp() override {
        pelorin::DialogLayout layout;
        std::string error;
        ASSERT_TRUE(pelorin::ParseDialogLayout(kLayout, layout, error)) << error;
        pelorin::BuildDialog(layout, dialog);
        pelorin::FindControlAs<QSlider>(dialog, 16)->setRange(0, 100);
    }
    void Write(Fields& f) {
        FieldExchange fx(dialog, FieldExchange::Direction::ToControls);
        f.Exchange(fx);
    }
    bool Read(Fields& f) {
        FieldExchange fx(dialog, FieldExchange::Direction::FromControls);
        f.Exchange(fx);
        return fx.Ok();
    }
    QLineEdit* Edit(int id) { return pelorin::FindControlAs<QLineEdit>(dialog, id); }

    // Members are made in declaration order, so the application exists before the dialog widget is
    // built.
    QApplication& app = EnsureQtApp();  // before any widget
    QDialog dialog;
    // Gathers the messages that reading would put up, with the window each belongs to, for the
    // tests to check.
    pelorin::ScriptedDesktop desktop;
};

// Writing then reading back from cleared fields must bring every value home: 62.4f is written as
// "62.4" and read back as the same float. No message may be raised along the way.
TEST_F(FieldExchangeTest, WritesAndReadsBackEveryKind) {
    Fields out;
    Write(out);
    EXPECT_EQ(Edit(10)->text(), "7");
    EXPECT_EQ(Edit(11)->text(), "62.4");
    EXPECT_EQ(Edit(12)->text(), "vue");
    EXPECT_TRUE(pelorin::FindControlAs<QCheckBox>(dialog, 13)->isChecked());
    EXPECT_TRUE(pelorin::FindControlAs<QRadioButton>(dialog, 15)->isChecked());
    EXPECT_EQ(pelorin::FindControlAs<QSlider>(dialog, 16)->value(), 30);
    EXPECT_EQ(pelorin::FindControlAs<QComboBox>(dialog, 18)->currentText(), "y");

    Fields in;
    // Cleared with different values from the defaults, so each expectation below can only hold if
    // the field was read.
    in.count = 0, in.size = 0, in.name.clear(), in.check = 0, in.radio = -1, in.slider = 0;
    in.combo.clear(), in.pick.clear();
    ASSERT_TRUE(Read(in));
    EXPECT_EQ(in.count, 7);
    EXPECT_EQ(in.size, 62.4f);
    EXPECT_EQ(in.name, "vue");
    EXPECT_EQ(in.check, 1);
    EXPECT_EQ(in.radio, 1);
    EXPECT_EQ(in.slider, 30);
    EXPECT_EQ(in.combo, "720");
    EXPECT_EQ(in.pick, "y");
    EXPECT_TRUE(desktop.messages.empty());
}

// Index -1 leaves every button of the group unchecked, and reading an unchecked group gives -1
// back over the 5.
TEST_F(FieldExchangeTest, RadioIndexMinusOneChecksNone) {
    Fields f;
    f.radio = -1;
    Write(f);
    f.radio = 5;
    ASSERT_TRUE(Read(f));
    EXPECT_EQ(f.radio, -1);
}

// Field 11 holds 250, above its limit of 200. Field 10, read before it, takes 12; field 11 keeps
// 62.4. Fields 12 and 13 are not read, though their controls changed. Exactly one message is
// raised, owned by the dialog, and the bad edit's text is left selected.
TEST_F(FieldExchangeTest, ReadingStopsAtTheFirstBadFieldWithOneMessage) {
    Fields f;
    Write(f);
    Edit(10)->setText("12");
    Edit(11)->setText("250");  // out of range
    Edit(12)->setText("changed");
    pelorin::FindControlAs<QCheckBox>(dialog, 13)->setChecked(false);
    dialog.show();
    EXPECT_FALSE(Read(f));
    EXPECT_EQ(f.count, 12);    // before the bad field: read
    EXPECT_EQ(f.size, 62.4f);  // the bad field: unchanged
    EXPECT_EQ(f.name, "vue");  // after it: not read
    EXPECT_EQ(f.check, 1);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0], "Please enter a number from 0 to 200.");
    EXPECT_EQ(desktop.messageOwners[0], &dialog);
    EXPECT_EQ(Edit(11)->selectedText(), "250");
}

// Int asks for a whole number and Float for a number, each quoting its bounds. The Write between
// the reads puts "7" back into field 10, so the second read stops at field 11 rather than at 10
// again.
TEST_F(FieldExchangeTest, MessagesNameTheExpectedValue) {
    Fields f;
    Write(f);
    Edit(10)->setText("abc");
    EXPECT_FALSE(Read(f));
    Write(f);
    Edit(11)->setText("abc");
    EXPECT_FALSE(Read(f));
    EXPECT_EQ(desktop.messages,
              (std::vector<std::string>{"Please enter a whole number from 0 to 100.",
                                        "Please enter a number from 0 to 200."}));
}

// Numbers take either a dot or a comma as the decimal sign, whatever the locale. Spaces around
// them, a sign and an exponent are allowed. Empty texts, more than one separator, trailing units,
// inf, nan and values beyond the float range are refused.
TEST(FieldExchangeFormats, NumbersAreReadAndWrittenWhateverTheLocale) {
    struct Parse {
        const char* text;
        bool ok;
        float value;
    };
    for (const Parse& p : std::initializer_list<Parse>{{"0.05", true, 0.05f},
                                                       {" 12 ", true, 12.0f},
                                                       {"+3", true, 3.0f},
                                                       {"-1.5", true, -1.5f},
                                                       {"0,05", true, 0.05f},
                                                       {"1e2", true, 100.0f},
                                                       {"", false, 0},
                                                       {"1.2.3", false, 0},
                                                       {"1,5,0", false, 0},
                                                       {"12cm", false, 0},
                                                       {"inf", false, 0},
                                                       {"nan", false, 0},
                                                       {"1e39", false, 0}}) {
        // Preset to -7, so a parse that reports success must also have written its value.
        float v = -7.0f;
        EXPECT_EQ(FieldExchange::ParseFloat(p.text, v), p.ok) << p.text;
        if (p.ok) {
            EXPECT_EQ(v, p.value) << p.text;
        }
    }
    int i = 0;
    EXPECT_TRUE(FieldExchange::ParseInt(" 25 ", i));
    EXPECT_EQ(i, 25);
    // 99999999999 does not fit a 32-bit int, so it is refused rather than wrapped.
    for (const char* bad : {"2.5", "", "x", "99999999999"})
        EXPECT_FALSE(FieldExchange::ParseInt(bad, i)) << bad;

    // Formatting gives the shortest text that reads back as the same float: there are no trailing
    // zeros, and whole values have no decimal point.
    EXPECT_EQ(FieldExchange::FormatFloat(0.05f), "0.05");
    EXPECT_EQ(FieldExchange::FormatFloat(10.0f), "10");
    EXPECT_EQ(FieldExchange::FormatFloat(62.4f), "62.4");
    EXPECT_EQ(FieldExchange::FormatFloat(13.962f), "13.962");
    EXPECT_EQ(FieldExchange::FormatFloat(1000.0f), "1000");
}

}  // namespace
