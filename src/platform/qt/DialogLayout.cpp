/*
 * Parses the text dialog layouts stored in the program's Qt resources. ParseDialogLayout expects
 * one "dialog" header line and then one control per line; each line is split into words and quoted
 * strings. The caller's layout is filled only when every line is valid. LoadDialogLayout reads
 * ":/dialogs/<id>.dlg" and puts the dialog id in front of any error, and AvailableDialogLayouts
 * lists the ids present. Both first register the resources through EnsureResources.
 */
#include "DialogLayout.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

// The compiled-in resources live in a static library: the linker keeps them
// only when something refers to their initialiser.
static void InitPelorinResources() {
    Q_INIT_RESOURCE(pelorin);
}

namespace pelorin {
namespace {

// Lookup is exact and case-sensitive, so "Text" is an unknown kind.
const std::map<std::string, ControlKind>& KindNames() {
    static const std::map<std::string, ControlKind> names = {
        {"text", ControlKind::Text},
        {"ctext", ControlKind::CentredText},
        {"rtext", ControlKind::RightText},
        {"frame", ControlKind::Frame},
        {"group", ControlKind::Group},
        {"button", ControlKind::Button},
        {"defbutton", ControlKind::DefaultButton},
        {"edit", ControlKind::Edit},
        {"list", ControlKind::List},
        {"combo", ControlKind::Combo},
        {"droplist", ControlKind::DropList},
        {"checkbox", ControlKind::Checkbox},
        {"radio", ControlKind::Radio},
        {"slider", ControlKind::Slider},
    };
    return names;
}

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and "quoted strings" (\" and \\ escape inside quotes).
bool Tokenise(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Spaces, tabs and CRs separate words, so a layout saved with CR LF line ends still
        // parses.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash takes the next character literally, so \n inside quotes gives n, not
                // a line feed.
                if (d == '\\' && i < line.size()) {
                    t.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += d;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            // An unquoted word runs to the next separator and may contain quotes: a"b is one word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text += line[i++];
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

// The whole word must be a decimal int in range: "12" passes, while "12px", "+12" and
// "99999999999" fail, since from_chars takes no leading '+'.
bool ToInt(const Token& t, int& value) {
    if (t.quoted)
        return false;
    const char* end = t.text.data() + t.text.size();
    auto [p, ec] = std::from_chars(t.text.data(), end, value);
    return ec == std::errc() && p == end;
}

// Every ';' separates, and empty pieces are kept: "a;" gives "a" and "", and an empty text gives
// one empty item.
std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool ParseOption(const Token& t, ControlLayout& c, std::string& error) {
    const std::string& o = t.text;
    if (o == "hidden") {
        c.hidden = true;
    } else if (o == "disabled") {
        c.disabled = true;
    } else if (o == "group") {
        c.groupStart = true;
    } else if (o.rfind("bitmap=", 0) == 0 && o.size() > 7) {
        c.bitmap = o.substr(7);
    } else if (o.rfind("items=", 0) == 0) {
        c.items = SplitItems(o.substr(6));
    } else {
        error = "unknown option \"" + o + "\"";
        return false;
    }
    return true;
}

}  // namespace

// Searches in layout order; for -1, which several controls may share, it finds the first.
const ControlLayout* DialogLayout::Find(int controlId) const {
    for (const ControlLayout& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

bool ParseDialogLayout(const std::string& text, DialogLayout& layout, std::string& error) {
    // Parsing fills a local result, so the caller's layout is untouched when any line fails.
    DialogLayout result;
    bool haveHeader = false;
    std::set<int> ids;
    size_t start = 0;
    int lineNumber = 0;
    // Lines are split on '\n' only; a final newline adds no empty line, because the loop stops at
    // the end of the text.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        std::vector<Token> tokens;
        std::string why;
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        if (!Tokenise(line, tokens, why))
            return fail(why);
        // An unquoted token always has a character, so text[0] exists. Blank lines and '#' comment
        // lines are skipped, even before the header.
        if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#'))
            continue;

        if (tokens[0].text == "dialog" && !tokens[0].quoted) {
            if (haveHeader)
                return fail("second \"dialog\" line");
            // Needs exactly five tokens, as in: dialog 12 200 120 "Title". The id may be any int,
            // but width and height must be positive.
            if (tokens.size() != 5 || !ToInt(tokens[1], result.id) ||
                !ToInt(tokens[2], result.width) || !ToInt(tokens[3], result.height) ||
                !tokens[4].quoted || result.width <= 0 || result.height <= 0)
                return fail("expected: dialog ID WIDTH HEIGHT \"Caption\"");
            result.caption = tokens[4].text;
            haveHeader = true;
            continue;
        }
        if (!haveHeader)
            return fail("the \"dialog\" line must come first");

        auto kind = KindNames().find(tokens[0].text);
        if (tokens[0].quoted || kind == KindNames().end())
            return fail("unknown control kind \"" + tokens[0].text + "\"");
        ControlLayout c;
        c.kind = kind->second;
        if (tokens.size() < 6 || !ToInt(tokens[1], c.id) || !ToInt(tokens[2], c.x) ||
            !ToInt(tokens[3], c.y) || !ToInt(tokens[4], c.width) || !ToInt(tokens[5], c.height))
            return fail("expected: KIND ID X Y WIDTH HEIGHT [\"Text\"] [options]");
        // Zero width or height is allowed.
        if (c.width < 0 || c.height < 0 || c.x < 0 || c.y < 0)
            return fail("negative position or size");
        if (c.id < -1)
            return fail("control id must be -1 or above");
        // -1 marks an unnamed control and may repeat; every other id must be unique within the
        // dialog.
        if (c.id != -1 && !ids.insert(c.id).second)
            return fail("control id " + std::to_string(c.id) + " used twice");
        // Only the first token after the numbers can be the text; every later token is an option,
        // whether quoted or not.
        size_t next = 6;
        if (next < tokens.size() && tokens[next].quoted)
            c.text = tokens[next++].text;
        for (; next < tokens.size(); ++next)
            if (!ParseOption(tokens[next], c, why))
                return fail(why);
        result.controls.push_back(std::move(c));
    }
    // A text of only blank and comment lines fails here.
    if (!haveHeader) {
        error = "no \"dialog\" line";
        return false;
    }
    layout = std::move(result);
    return true;
}

// The static's initialiser calls InitPelorinResources once per process; C++ guarantees that single
// run even when threads race.
static void EnsureResources() {
    static const bool done = [] {
        InitPelorinResources();
        return true;
    }();
    (void)done;
}

bool LoadDialogLayout(int id, DialogLayout& layout, std::string& error) {
    EnsureResources();
    QFile file(QStringLiteral(":/dialogs/%1.dlg").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "no layout for dialog " + std::to_string(id);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Parser errors such as "line N: reason" become "dialog ID, line N: reason".
    if (!ParseDialogLayout(bytes.toStdString(), layout, error)) {
        error = "dialog " + std::to_string(id) + ", " + error;
        return false;
    }
    return true;
}

std::vector<int> AvailableDialogLayouts() {
    EnsureResources();
    std::vector<int> ids;
    // Only names that are a whole number before ".dlg" count: "12.dlg" gives 12, and "about.dlg"
    // is skipped.
    for (const QString& name : QDir(QStringLiteral(":/dialogs")).entryList({"*.dlg"})) {
        bool ok = false;
        int id = name.chopped(4).toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace pelorin
