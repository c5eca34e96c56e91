#include <algorithm>

#include "console/key_words.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "help/help_text.h"

namespace help {

using editor::Cursor;
using editor::Session;

namespace {

constexpr std::uint8_t upScan = console::keys::scanOf(console::keys::up),
                       downScan = console::keys::scanOf(console::keys::down);
constexpr std::uint16_t escKey = console::keys::esc;
constexpr int rowsUp = 0, rowsDown = 1;  // scrollText over all text rows; a count of 0 blanks them

// Writes help line i on the row, cell by cell; nothing past the window's edge.
void drawLine(Session& s, int row, int i) {
    int col = helpColumn(s);
    for (const char* c = s.helpIndex[i]; *c && col <= s.windowRight; ++c, ++col)
        s.con.writeCells(row, col, static_cast<std::uint8_t>(*c), s.textAttr, 1);
}

// The help lines from top: Up and Down scroll them, Esc and Ctrl-Break end it.
void browse(Session& s) {
    int top = 0, bottom = s.textRows - 1;
    for (int i = 0; i <= bottom; ++i) {
        s.con.scrollText(rowsUp, 1, s.lastTextRow, s.textAttr);
        drawLine(s, s.lastTextRow, i);
    }
    for (;;) {
        const std::uint16_t key = s.con.waitKey();
        if (key == 0 || key == escKey) return;
        if ((key >> 8) == upScan && top > 0) {
            --top, --bottom;
            s.con.scrollText(rowsDown, 1, s.windowTop, s.textAttr);
            drawLine(s, s.windowTop, top);
        } else if ((key >> 8) == downScan && bottom < helpLastLine) {
            ++top, ++bottom;
            s.con.scrollText(rowsUp, 1, s.lastTextRow, s.textAttr);
            drawLine(s, s.lastTextRow, bottom);
        }
    }
}

}  // namespace

int helpColumn(const Session& s) { return s.windowLeft + std::max(0, (s.lineWidth - 20) / 2); }

Cursor showHelp(Session& s, Cursor cursor) {
    editor::showMessage(s, editor::msg::helpKeys);
    s.con.scrollText(rowsUp, 0, s.windowTop, s.textAttr);
    s.con.hideCursor();
    browse(s);
    s.con.showCursor();
    s.con.scrollText(rowsUp, 0, s.windowTop, s.textAttr);
    cursor = editor::refreshMessage(s, cursor);
    editor::paintWindow(s);
    return cursor;
}

}  // namespace help
