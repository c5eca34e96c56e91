/*
 * Moves the cursor and the view without changing the text image. Cursor keys return a new row and
 * column, and they scroll the window one record, moving screenTop and screenBottom, when they
 * would leave it. Page and file keys go through showView, which clamps the top and repaints. The
 * word moves scan bytes of the cursor line from cursorPtr and set flowStop when they find no word.
 */
#include "editor/movement.h"

#include <algorithm>

#include "console/console.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "editor/text_image.h"

namespace editor {

namespace {

// Shows the window from the record at top, kept between textBase and the END
// line; with pullBack a window reaching past END is moved back to end with END
// on the last text row. The arithmetic is done unwrapped, so that any top works.
void showView(Session& s, int top, bool pullBack) {
    // The start of END's record: the last top a window may have.
    const int endRecord = s.textEnd - s.lineLast;
    top = std::clamp(top, static_cast<int>(s.textBase), endRecord);
    int bottom = top + s.screenBytes - 1;
    // Only a window running past textEnd is pulled back: with width 80, 20 rows (1600 bytes) and
    // textEnd 5099, a top of 4000 becomes 3500, so the bottom is 5099.
    if (bottom > s.textEnd && pullBack) {
        top = std::max(s.textEnd - s.screenBytes + 1, static_cast<int>(s.textBase));
        bottom = top + s.screenBytes - 1;
    }
    s.screenTop = top;
    // The bottom never passes textEnd. When the text is shorter than the window, the rows past END
    // are filled by one console scroll rather than painted.
    s.screenBottom = std::min(bottom, static_cast<int>(s.textEnd));
    const int rows = lineOf(s, s.screenBottom).line - lineOf(s, s.screenTop).line + 1;
    paintRows(s, s.windowTop, rows);
    if (rows < s.textRows) s.con.scrollText(2, 0, s.windowTop + rows, scrollFill(s));
}

}  // namespace

void viewEnd(Session& s) { showView(s, s.textEnd - s.screenBytes + 1, false); }

void viewFrom(Session& s, int top) { showView(s, top, true); }

// Inside the window only the row changes. At the top row the window moves back one record unless
// it already starts at textBase, and the newly shown top row is painted.
Cursor cursorUp(Session& s, Cursor cursor) {
    if (cursor.row > s.windowTop) return {cursor.row - 1, cursor.col};
    if (s.screenTop <= s.textBase) return cursor;
    s.con.scrollText(1, 1, cursor.row, scrollFill(s));
    s.screenTop -= s.lineWidth;
    s.screenBottom -= s.lineWidth;
    paintRows(s, s.windowTop, 1);
    return cursor;
}

Cursor cursorDown(Session& s, Cursor cursor) {
    if (cursor.row < s.lastTextRow) return {cursor.row + 1, cursor.col};
    // At the last row with END already shown the cursor stays; otherwise the window moves on one
    // record and the new bottom row is painted.
    if (s.textEnd <= s.screenBottom) return cursor;
    s.con.scrollText(0, 1, cursor.row, scrollFill(s));
    s.screenTop += s.lineWidth;
    s.screenBottom += s.lineWidth;
    paintRows(s, s.lastTextRow, 1);
    return {s.lastTextRow, cursor.col};
}

Cursor cursorLeft(Session& s, Cursor cursor) {
    // At the left margin the cursor goes to the right margin of the row above, scrolling as
    // cursorUp does.
    if (cursor.col > s.leftMargin) return {cursor.row, cursor.col - 1};
    return cursorUp(s, {cursor.row, s.rightMargin});
}

Cursor cursorRight(Session& s, Cursor cursor) {
    if (cursor.col < s.rightMargin) return {cursor.row, cursor.col + 1};
    // Past the right margin the cursor goes to the next row's left margin. At the margin itself,
    // command and tabs modes wrap within their row. Wrap mode lets the cursor step one past.
    // Otherwise the cursor goes down, unless the next record is END.
    if (cursor.col > s.rightMargin) return cursorDown(s, {cursor.row, s.leftMargin});
    if (s.commandMode || s.tabsMode) return {cursor.row, s.leftMargin};
    if (s.wrapMode) return {cursor.row, cursor.col + 1};
    if (s.lineEnd + s.lineWidth >= s.textEnd) {
        showMessage(s, msg::atEndOfFile);
        return cursor;
    }
    return cursorDown(s, {cursor.row, s.leftMargin});
}

Cursor lineHome(Session& s, Cursor cursor) { return {cursor.row, s.leftMargin}; }

int lineEndPos(Session& s) {
    // Steps left from the right margin's byte over blanks, at most marginWidth-1 times: with
    // margins 0..79, windowLeft 0, marginWidth 80 and the text "abc", p stops at 2 and column 2 is
    // returned.
    std::uint16_t p = s.lineStart + (s.rightMargin - s.windowLeft);
    for (int n = 1; n < s.marginWidth && s.at(p) == blank; ++n) --p;
    s.cursorPtr = p;
    return s.windowLeft + (p - s.lineStart);
}

Cursor lineEndKey(Session& s, Cursor cursor) {
    const int col = lineEndPos(s);
    // The cursor goes one past the last non-blank byte, except when that byte is at the right
    // margin.
    return {cursor.row, col == s.rightMargin ? col : col + 1};
}

std::optional<std::uint16_t> nextWordStart(const Session& s, std::uint16_t p, int n) {
    while (n > 0 && s.at(p) != blank) ++p, --n;
    while (n > 0 && s.at(p) == blank) ++p, --n;
    if (n == 0) return std::nullopt;
    return p;
}

// Skips back over the word under p, the blanks before it and the word before those. p then stands
// one byte before that word's start, hence p + 1.
std::optional<std::uint16_t> previousWordStart(const Session& s, std::uint16_t p, int n) {
    if (p > s.lineEnd) {  // past the record's end: the cursor stands on a blank after its line
        p = s.lineEnd;
        --n;
    } else {
        while (n > 0 && s.at(p) != blank) --p, --n;
    }
    while (n > 0 && s.at(p) == blank) --p, --n;
    while (n > 0 && s.at(p) != blank) --p, --n;
    if (n <= 0) return std::nullopt;  // below 0 from the start: the cursor stood left of the margin
    return p + 1;
}

Cursor wordRight(Session& s, Cursor cursor) {
    // The bytes from the cursor to the right margin inclusive; none when the cursor is past it.
    const int n = cursor.col > s.rightMargin ? 0 : s.rightMargin - cursor.col + 1;
    const std::optional<std::uint16_t> word = nextWordStart(s, s.cursorPtr, n);
    // With no word to the right, the cursor lands on the right margin's byte and flowStop is set
    // to 0xFFFF.
    if (!word) s.flowStop = 0xFFFF;
    s.cursorPtr = word.value_or(s.lineStart + (s.rightMargin - s.windowLeft));
    return {cursor.row, s.windowLeft + (s.cursorPtr - s.lineStart)};
}

Cursor wordLeft(Session& s, Cursor cursor) {
    const std::optional<std::uint16_t> word = previousWordStart(s, s.cursorPtr, cursor.col - s.leftMargin + 1);
    // With no word to the left, the cursor goes to the byte at marginIndent and flowStop is
    // cleared.
    if (!word) s.flowStop = 0;
    s.cursorPtr = word.value_or(s.lineStart + s.marginIndent);
    return {cursor.row, s.windowLeft + (s.cursorPtr - s.lineStart)};
}

Cursor screenTopRow(Session& s, Cursor) { return {s.windowTop, s.leftMargin}; }

Cursor screenLastRow(Session& s, Cursor) { return {s.lastTextRow, s.leftMargin}; }

Cursor pageUp(Session& s, Cursor cursor) {
    // No test is needed here, because showView clamps a top before textBase.
    showView(s, s.screenTop - s.pageStep, false);
    return cursor;
}

Cursor pageDown(Session& s, Cursor cursor) {
    // A whole page is moved only while the new bottom stays within the text; otherwise the view
    // shows the end.
    if (s.screenBottom + s.pageStep <= s.textEnd) {
        showView(s, s.screenTop + s.pageStep, false);
    } else {
        viewEnd(s);
    }
    return cursor;
}

// Both file keys put the cursor at the left margin of the first or last text row.
Cursor fileTop(Session& s, Cursor) {
    showView(s, s.textBase, false);
    return {s.windowTop, s.leftMargin};
}

Cursor fileBottom(Session& s, Cursor) {
    viewEnd(s);
    return {s.lastTextRow, s.leftMargin};
}

}  // namespace editor
