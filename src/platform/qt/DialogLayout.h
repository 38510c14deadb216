#pragma once
// A dialog's layout as data: its size and caption and, for each control, its
// id, kind, text and rectangle in dialog units. Layouts live in text files
// under src/resources/dialogs/ (format described in the README there) and are
// compiled into the program as Qt resources ":/dialogs/<id>.dlg".
#include <string>
#include <vector>

namespace pelorin {

enum class ControlKind {
    Text,           // "text": static text, left aligned
    CentredText,    // "ctext": static text, centred
    RightText,      // "rtext": static text, right aligned
    Frame,          // "frame": black rectangle frame (e.g. a drawing area)
    Group,          // "group": group box with a title
    Button,         // "button": push button
    DefaultButton,  // "defbutton": the push button Enter presses
    Edit,           // "edit": one-line text field
    List,           // "list": list box
    Combo,          // "combo": drop-down combo box with an editable field
    DropList,       // "droplist": drop-down list without an editable field
    Checkbox,       // "checkbox"
    Radio,          // "radio": radio button; option "group" starts a new group
    Slider,         // "slider": horizontal, or vertical when taller than wide
};

struct ControlLayout {
    ControlKind kind = ControlKind::Text;
    int id = -1;  // -1: a control the code never addresses (labels, group boxes)
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::string text;                         // UTF-8
    std::string bitmap;                       // "IDB_..." resource shown instead of the text
    std::vector<std::string> items;           // initial entries of combo and list boxes
    bool hidden = false;
    bool disabled = false;
    bool groupStart = false;  // first radio button of a group
};

struct DialogLayout {
    int id = 0;
    int width = 0, height = 0;  // client area, dialog units
    std::string caption;
    std::vector<ControlLayout> controls;  // creation (and tab) order

    const ControlLayout* Find(int controlId) const;
};

// Parses a layout text. On failure returns false, leaves layout unchanged and
// puts "line N: reason" into error.
bool ParseDialogLayout(const std::string& text, DialogLayout& layout, std::string& error);

// Reads and parses the compiled-in layout ":/dialogs/<id>.dlg".
bool LoadDialogLayout(int id, DialogLayout& layout, std::string& error);

// The ids of every compiled-in layout, ascending.
std::vector<int> AvailableDialogLayouts();

}  // namespace pelorin
