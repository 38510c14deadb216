#include <gtest/gtest.h>

#include "FileFilter.h"

namespace {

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

TEST(FileFilter, DefaultExtensionSpellings) {
    for (const char* e : {"pip", ".pip", "*.pip"})
        EXPECT_EQ(pelorin::NormaliseDefaultExtension(e), "pip");
    EXPECT_EQ(pelorin::NormaliseDefaultExtension(""), "");
    EXPECT_EQ(pelorin::NormaliseDefaultExtension("*.*"), "");
}

}  // namespace
