#pragma once
// The windows give file filters as "Description|*.a;*.b|Description|*.c|";
// Qt's dialogs want "Description (*.a *.b);;Description (*.c)".
#include <string>

namespace pelorin {

// Converts a "|"-separated filter to Qt's form. A description that already
// ends in a parenthesised pattern list ("ALL (*.jpg;*.bmp)") keeps its text and
// gets Qt's space-separated list in its place. Text without "|" is returned as is.
std::string ToQtFileFilter(const std::string& filter);

// "pip", ".pip" and "*.pip" all mean the extension "pip" (no dot); "" and "*.*" none.
std::string NormaliseDefaultExtension(const std::string& ext);

// The first concrete extension of one Qt name filter ("TIFF (*.tif *.tiff)"
// gives "tif"); "" when it names none ("All (*.*)", "*").
std::string FirstExtensionOfFilter(const std::string& qtFilter);

}  // namespace pelorin
