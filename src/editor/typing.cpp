#include "editor/typing.h"

#include "console/console.h"
#include "editor/guards.h"
#include "editor/line_ops.h"
#include "editor/movement.h"
#include "editor/screen.h"
#include "editor/text_image.h"

namespace editor {

namespace {

int rightMarginPos(const Session& s) { return s.lineWidth - 1 - s.marginTail; }

// Where the cursor line was wrapped: the new line's row, where typing goes on
// there, and where the carried text began on the old line.
struct Wrap {
    int newRow;
    int continueAt;
    int carriedFrom;
};

// Carries the last word of the cursor line (and the margin zone) to a new line below.
Wrap wrapLastWord(Session& s, Cursor cursor) {
    const std::uint16_t line = s.lineStart;
    const int rmPos = rightMarginPos(s);
    int b = rmPos;
    for (int n = 0; n < s.marginWidth && s.at(line + b) != blank; ++n) --b;
    if (b < rmPos - s.marginWidth + 1) {  // one word fills the margins
        if (cursor.col <= s.rightMargin) raiseError(s, msg::lineAlreadyFull);
        return {openRecordBelow(s, cursor, pc::RecordEnd::joined).row, s.marginIndent, s.lineWidth};
    }
    const int w = b + 1;
    const Cursor below = openRecordBelow(s, cursor, pc::RecordEnd::joinedByBlank);
    const std::uint16_t newLine = line + s.lineWidth;
    const auto carried = static_cast<std::size_t>(s.lineWidth - w);
    copyBytes(s, newLine + s.marginIndent, line + w, static_cast<std::uint16_t>(carried));
    blankBytes(s, line + w, carried);
    paintRows(s, below.row - 1, 2);
    return {below.row, s.marginIndent + (rmPos - w + 1), w};
}

bool hasRoom(const Session& s) {
    for (int p = rightMarginPos(s); p < s.lineWidth; ++p)
        if (s.at(s.lineStart + p) != blank) return false;
    return true;
}

// The last non-blank byte of the margin zone or, failing that, the right-margin byte blinks.
void flagFullLine(Session& s, Cursor cursor) {
    int p = s.lineWidth - 1;
    while (p > rightMarginPos(s) && s.at(s.lineStart + p) == blank) --p;
    const auto attr = static_cast<std::uint8_t>(rowAttribute(s, cursor.row, s.lineStart) | 0x80);
    s.con.writeCells(cursor.row, s.rightMargin, s.at(s.lineStart + p), attr, 1);
    showMessage(s, msg::lineAlreadyFull);
}

// A cursor past the end of the record (right margin on the window's last column)
// stands for the record's last position when a character is stored or deleted.
std::uint16_t storePosition(const Session& s) { return s.cursorPtr > s.lineEnd ? s.lineEnd : s.cursorPtr; }

}  // namespace

Cursor overwriteCharacter(Session& s, Cursor cursor, std::uint8_t ch) {
    if (cursor.col <= s.rightMargin || !s.wrapMode) {
        const std::uint16_t p = storePosition(s);
        s.con.writeCells(cursor.row, s.windowLeft + (p - s.lineStart), ch, rowAttribute(s, cursor.row, p), 1);
        writeTyped(s, p, ch);
        return cursor;
    }
    // The blank opens the row and is not stored; the line goes on after one blank.
    if (ch == blank) return openRecordBelow(s, {cursor.row, s.leftMargin}, pc::RecordEnd::joinedByBlank);
    const Wrap wrap = wrapLastWord(s, cursor);
    const Cursor moved{wrap.newRow, s.windowLeft + wrap.continueAt};
    locateCursor(s, moved);
    s.con.writeCells(moved.row, moved.col, ch, rowAttribute(s, moved.row, s.cursorPtr), 1);
    writeTyped(s, s.cursorPtr, ch);
    return moved;
}

Cursor insertCharacter(Session& s, Cursor cursor, std::uint8_t ch) {
    int pos = s.cursorPtr - s.lineStart;
    while (!hasRoom(s)) {
        if (cursor.row == s.commandRow || !s.wrapMode) {
            flagFullLine(s, cursor);
            return cursor;
        }
        const Wrap wrap = wrapLastWord(s, cursor);
        if (pos >= wrap.carriedFrom) {  // the cursor follows its word to the new line
            cursor = {wrap.newRow, s.leftMargin + (pos - wrap.carriedFrom)};
            locateCursor(s, cursor);
            pos = s.cursorPtr - s.lineStart;
        } else {
            cursor.row = wrap.newRow - 1;
        }
    }
    const std::uint16_t p = s.lineStart + pos;
    const int rmPos = rightMarginPos(s);
    announcePushingOut(s, s.lineStart + rmPos);  // a blank, as hasRoom found: shifted off, or typed over on the margin
    if (pos < rmPos) copyBytes(s, p + 1, p, static_cast<std::uint16_t>(rmPos - pos));
    writeTyped(s, p, ch);
    paintRows(s, cursor.row, 1);
    return cursorRight(s, cursor);
}

Cursor typeKey(Session& s, Cursor cursor, std::uint16_t keyWord) {
    const auto ch = static_cast<std::uint8_t>(keyWord & 0xFF);
    if (ch == 0 || (!s.graphicMode && (ch < 0x20 || ch > 0x7F))) return cursor;
    pageMarkGuard(s);
    markModified(s, cursor);
    if (s.insertMode && cursor.col <= s.rightMargin) return insertCharacter(s, cursor, ch);
    const bool blankPastMargin = cursor.col > s.rightMargin && ch == blank;
    cursor = overwriteCharacter(s, cursor, ch);
    return blankPastMargin ? cursor : cursorRight(s, cursor);
}

Cursor deleteCharacter(Session& s, Cursor cursor) {
    pageMarkGuard(s);
    markModified(s, cursor);
    const std::uint16_t p = storePosition(s);
    copyBytes(s, p, p + 1, static_cast<std::uint16_t>(s.lineEnd - p));
    blankBytes(s, s.lineEnd, 1);
    paintRows(s, cursor.row, 1);
    return cursor;
}

Cursor deletePreviousCharacter(Session& s, Cursor cursor) {
    pageMarkGuard(s);
    if (cursor.col <= s.leftMargin) return cursor;
    --cursor.col;
    --s.cursorPtr;
    return deleteCharacter(s, cursor);
}

// Ins off takes away the blinking cells that "Line already full  " left at the
// text's right margin (kept aside in command and TABS mode), showing the text's
// own byte there again.
Cursor toggleInsert(Session& s, Cursor cursor) {
    s.insertMode ^= 1;
    if (s.insertMode) {
        s.con.insertCursor();
        return cursor;
    }
    s.con.hideCursor();
    const int col = (s.commandMode || s.tabsMode) ? s.savedMargins.rightMargin : s.rightMargin;
    for (int row = s.windowTop; row <= s.lastTextRow; ++row) {
        const std::uint8_t wanted = rowAttribute(s, row, cellAddress(s, row, col));
        if (s.con.readCell(row, col).attribute != wanted)
            s.con.writeCells(row, col, shownCharacter(s, row, col), wanted, 1);
    }
    s.con.normalCursor();
    return cursor;
}

Cursor toggleGraphic(Session& s, Cursor cursor) {
    s.graphicMode ^= 1;
    return cursor;
}

Cursor toggleWrap(Session& s, Cursor cursor) {
    s.wrapMode ^= 1;
    return cursor;
}

Cursor toggleEnter(Session& s, Cursor cursor) {
    s.enterMode ^= 1;
    return cursor;
}

}  // namespace editor
