/*
 * Edits the text image in whole records of lineWidth bytes. An insertion opens a gap after the
 * cursor line and blanks it. A deletion moves the later bytes down over the removed records. Both
 * then bring textEnd, the block marks and the screen into line. Each operation expects lineStart,
 * lineEnd and cursorPtr to locate the cursor line already. When a deletion removes the last text
 * line, restoreEmptyText rebuilds one blank line through insertLineBelow.
 */
#include "editor/line_ops.h"

#include <algorithm>

#include "console/console.h"
#include "editor/guards.h"
#include "editor/movement.h"
#include "editor/screen.h"
#include "editor/text_image.h"

namespace editor {

void openGapAfterLine(Session& s, std::uint16_t n) {
    moveRange(s, s.lineEnd + 1, s.textEnd, s.textEnd + n);
    // textEnd moves with the shifted bytes, so the gap counts as text from here on.
    s.textEnd += n;
}

Cursor insertLineBelow(Session& s, Cursor cursor) { return openRecordBelow(s, cursor, pc::RecordEnd::lineEnd); }

Cursor openRecordBelow(Session& s, Cursor cursor, pc::RecordEnd before) {
    requireLine(s);
    markModified(s, cursor);
    openGapAfterLine(s, s.lineWidth);
    // The gap left lineEnd where it was, so the new record starts right after the cursor line.
    const std::uint16_t newLine = s.lineEnd + 1;
    blankBytes(s, newLine, s.lineWidth);
    announceOpened(s, newLine, before);
    adjustBlockForLine(s, s.lineStart, LineChange::insertedAfter);
    ++cursor.row;
    // On the last text row the cursor stays put and the window moves one record on instead,
    // keeping screenTop and screenBottom one record apart as before.
    if (cursor.row > s.lastTextRow) {
        cursor.row = s.lastTextRow;
        s.screenTop += s.lineWidth;
        s.screenBottom += s.lineWidth;
        s.con.scrollText(0, 1, cursor.row, rowAttribute(s, cursor.row, newLine));
    } else {
        s.con.scrollText(3, 1, cursor.row, rowAttribute(s, cursor.row, newLine));
    }
    return cursor;
}

// F2 puts the new line's cursor at the left margin, whatever column it stood in.
Cursor insertLineBelowAtMargin(Session& s, Cursor cursor) {
    requireLine(s);
    return insertLineBelow(s, {cursor.row, s.leftMargin});
}

Cursor insertLineAbove(Session& s, Cursor cursor) {
    requireLine(s);
    // Stepping the line bounds back one record makes the gap follow the line above, so the new
    // record takes the cursor line's place; the row passed is one less because insertLineBelow
    // adds one.
    s.lineStart -= s.lineWidth;
    s.lineEnd -= s.lineWidth;
    return insertLineBelow(s, {cursor.row - 1, cursor.col});
}

bool holdsNoTextLine(const Session& s) { return s.textEnd < s.textBase + 2 * s.lineWidth; }

// The window is put at textBase and the cursor on its top row, so the line inserted below that row
// follows START. The block is then cleared and the whole window repainted.
Cursor restoreEmptyText(Session& s) {
    s.enterMode = 1;
    s.screenTop = s.textBase;
    Cursor cursor{s.windowTop, s.windowLeft};
    locateCursor(s, cursor);
    cursor = insertLineBelow(s, cursor);
    cursor.col = s.windowLeft;
    clearBlock(s);
    viewFrom(s, s.screenTop);
    return cursor;
}

namespace {

// F5's screen: scroll the rows below up, or, with END on screen below a scrolled
// window, pull the rows above down so that END keeps its row.
Cursor showDeletedLine(Session& s, Cursor cursor, std::uint16_t oldScreenBottom) {
    // END was on screen before the deletion when the old bottom passes the lowered textEnd; only
    // then can the window run short of text.
    const bool endShown = oldScreenBottom > s.textEnd;
    if (!endShown) {
        s.con.scrollText(2, 1, cursor.row, scrollFill(s));
        paintRows(s, s.lastTextRow, 1);
    } else if (s.screenTop <= s.textBase) {
        s.con.scrollText(2, 1, cursor.row, scrollFill(s));
    } else {
        // The window steps back one record, so the cursor row moves one down to stay on the same
        // text, and the new top row is painted.
        if (cursor.row != s.windowTop) s.con.scrollText(5, 1, cursor.row, scrollFill(s));
        s.screenTop -= s.lineWidth;
        s.screenBottom -= s.lineWidth;
        paintRows(s, s.windowTop, 1);
        ++cursor.row;
    }
    return cursor;
}

}  // namespace

Cursor deleteLineRange(Session& s, Cursor cursor, std::uint16_t first, std::uint16_t last, bool isBlock) {
    // first and last are record starts, so one record more than their distance is removed: with
    // width 80, records at 200 and 360 remove 240 bytes.
    const std::uint16_t size = last - first + s.lineWidth;
    // Taken before screenTop or textEnd change, for showDeletedLine's END test.
    const std::uint16_t oldScreenBottom = s.screenTop + s.screenBytes - 1;
    const std::uint16_t oldTextEnd = s.textEnd;
    s.textEnd -= size;
    markModified(s, cursor);
    // The data watch hears of the removal before the bytes are moved over.
    announceRemoving(s, first, last);
    if (isBlock && s.screenTop > first)  // a window starting after the block's first line moves up with the text
        s.screenTop = std::max(s.screenTop - size, static_cast<int>(s.textBase));
    // oldTextEnd bounds the move, because textEnd has already been lowered.
    moveRange(s, last + s.lineWidth, oldTextEnd, first);
    if (holdsNoTextLine(s)) return restoreEmptyText(s);
    // A block deletion repaints the whole window from the adjusted top and clears the block marks
    // instead of scrolling.
    if (isBlock) {
        clearBlock(s);
        viewFrom(s, s.screenTop);
        return cursor;
    }
    adjustBlockForLine(s, first, LineChange::deleted);
    return showDeletedLine(s, cursor, oldScreenBottom);
}

Cursor deleteLine(Session& s, Cursor cursor) { return deleteLineRange(s, cursor, s.lineStart, s.lineStart, false); }

void blankToLineEnd(Session& s, Cursor cursor) {
    // A cursor past the record's end has nothing to blank, but the row is still repainted.
    if (s.cursorPtr <= s.lineEnd) blankBytes(s, s.cursorPtr, s.lineEnd - s.cursorPtr + 1);
    paintRows(s, cursor.row, 1);
}

Cursor eraseToLineEnd(Session& s, Cursor cursor) {
    pageMarkGuard(s);
    markModified(s, cursor);
    blankToLineEnd(s, cursor);
    return cursor;
}

Cursor splitLine(Session& s, Cursor cursor) {
    pageMarkGuard(s);
    // The cursor byte and line bounds are saved first, because insertLineBelow moves the cursor
    // line and may scroll.
    const std::uint16_t from = s.cursorPtr, lineEnd = s.lineEnd, lineStart = s.lineStart;
    const Cursor below = insertLineBelow(s, cursor);
    // The tail from the cursor is copied one record on, into the same columns of the new line; the
    // original line is then blanked from the cursor.
    if (from <= lineEnd) copyBytes(s, from + s.lineWidth, from, static_cast<std::uint16_t>(lineEnd - from + 1));
    // insertLineBelow may have scrolled, so the original line is taken as the row above the new
    // one.
    cursor.row = below.row - 1;
    s.lineStart = lineStart;
    s.lineEnd = lineEnd;
    s.cursorPtr = from;
    eraseToLineEnd(s, cursor);
    paintRows(s, cursor.row, 2);
    return cursor;
}

}  // namespace editor
