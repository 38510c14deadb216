/*
 * Tests the translation of Windows-style "description|patterns|" filter strings into Qt's
 * ";;"-separated "description (patterns)" form, with ";" between patterns turned into spaces. Also
 * tests the spellings a default extension may come in, and the first concrete extension of a
 * filter, which skips "*.*". The last test opens a real save dialog and picks a filter, as a user
 * would, to check that the default suffix follows the chosen filter.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include "FileFilter.h"
#include "QtDesktop.h"
#include "QtTestApp.h"

namespace {

// A missing closing "|" is tolerated. An empty description is replaced by the pattern, and a
// string already in Qt's form passes through unchanged.
TEST(FileFilter, WindowsFiltersBecomeQtFilters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ALL (*.jpg;*.bmp;*.png;*.tif)|*.jpg;*.bmp;*.png;*.tif|Jpeg Files(*.jpg)|*.jpg|"
         "Bitmap Files(*.bmp)|*.bmp|Tiff Files(*.tif)|*.tif|Png files(*.png)|*.png|",
         "ALL (*.jpg *.bmp *.png *.tif);;Jpeg Files (*.jpg);;Bitmap Files (*.bmp);;"
         "Tiff Files (*.tif);;Png files (*.png)"},
        {"Pip! file |*.pip|", "Pip! file (*.pip)"},
        {"Bmp file(*.bmp)|*.bmp", "Bmp file (*.bmp)"},     // no closing '|'
        {"|*.hsl|", "*.hsl (*.hsl)"},                      // no description
        {"Images (*.png *.jpg)", "Images (*.png *.jpg)"},  // already Qt's form
    };
    for (const Case& c : cases)
        EXPECT_EQ(pelorin::ToQtFileFilter(c.in), c.out) << c.in;
}

// A leading "." or "*." is dropped, and "*.*" names no extension, so it gives an empty one.
TEST(FileFilter, DefaultExtensionSpellings) {
    for (const char* e : {"pip", ".pip", "*.pip"})
        EXPECT_EQ(pelorin::NormaliseDefaultExtension(e), "pip");
    EXPECT_EQ(pelorin::NormaliseDefaultExtension(""), "");
    EXPECT_EQ(pelorin::NormaliseDefaultExtension("*.*"), "");
}

// "*.*" is skipped in favour of the next pattern, and a filter with nothing past wildcards gives
// an empty extension.
TEST(FileFilter, FirstExtensionOfAFilter) {
    EXPECT_EQ(pelorin::FirstExtensionOfFilter("TIFF (*.tif *.tiff)"), "tif");
    EXPECT_EQ(pelorin::FirstExtensionOfFilter("PNG (*.png)"), "png");
    EXPECT_EQ(pelorin::FirstExtensionOfFilter("All (*.* *.bmp)"), "bmp");
    EXPECT_EQ(pelorin::FirstExtensionOfFilter("All (*.*)"), "");
    EXPECT_EQ(pelorin::FirstExtensionOfFilter("*"), "");
}

// A name typed without an extension takes the chosen filter's, not the first one's.
TEST(FileFilter, SaveDialogFollowsTheChosenFilter) {
    EnsureQtApp();
    QString suffixSeen;
    // SaveFile blocks in the dialog's own event loop, so the selection is queued to run once that
    // loop is running.
    QTimer::singleShot(0, [&suffixSeen]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                // As the user does: the filter box's entry activated.
                auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                ASSERT_TRUE(box);
                const int tiff = box->findText(QStringLiteral("TIFF"), Qt::MatchStartsWith);
                ASSERT_GE(tiff, 0);
                box->setCurrentIndex(tiff);
                // setCurrentIndex alone does not emit activated, so both activation signals are
                // sent as a user's choice would send them.
                emit box->activated(tiff);
                emit box->textActivated(box->itemText(tiff));
                suffixSeen = dialog->defaultSuffix();
                // Rejected, so SaveFile returns false once the suffix has been read.
                dialog->reject();
            }
    });
    pelorin::QtDesktop desktop;
    EXPECT_FALSE(
        desktop.SaveFile(nullptr, "Bmp file(*.bmp)|*.bmp|TIFF (*.tif)|*.tif;*.tiff|", "*.bmp"));
    EXPECT_EQ(suffixSeen.toStdString(), "tif");
}

}  // namespace
