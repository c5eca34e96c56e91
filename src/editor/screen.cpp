/*
 * Maps the window onto the text image and draws it. Each text row shows one record of lineWidth
 * bytes from screenTop on. In command and tabs modes the cursor line is a scratch record instead.
 * Painting, status numbers, the block's reversed rows and the marker all take their colours from
 * rowAttribute. Message timing lives in messageHold: showMessage counts it up and refreshMessage
 * counts it down.
 */
#include "editor/screen.h"

#include "editor/messages.h"

namespace editor {

namespace {

// Swaps the byte's two halves: 0x1E becomes 0xE1.
std::uint8_t reverseAttr(std::uint8_t a) { return static_cast<std::uint8_t>((a << 4) | (a >> 4)); }

// Writes a number right to left into cells ending at column right, blanks for leading zeros.
void writeNumber(Session& s, int row, int right, unsigned value, int digits, std::uint8_t attr) {
    // Writes exactly digits cells, so higher digits of a larger value are lost, and a zero value
    // shows as all blanks: 42 in 4 digits is two blanks, then 42.
    for (int i = 0; i < digits; ++i) {
        const std::uint8_t c = value == 0 ? blank : static_cast<std::uint8_t>('0' + value % 10);
        s.con.writeCells(row, right - i, c, attr, 1);
        value /= 10;
    }
}

}  // namespace

std::uint16_t cellAddress(const Session& s, int row, int col) {
    // With width 80, windowTop 2, windowLeft 0 and screenTop 1000, row 4 column 5 is byte 1000 +
    // 160 + 5 = 1165.
    return s.screenTop + (row - s.windowTop) * s.lineWidth + (col - s.windowLeft);
}

void locateCursor(Session& s, Cursor cursor) {
    // In command and tabs modes the cursor line is the scratch record, one byte after scratchBase;
    // otherwise it is the record under the cursor's row.
    if (s.commandMode || s.tabsMode) {
        s.lineStart = s.scratchBase + 1;
        s.lineEnd = s.scratchBase + s.lineWidth;
    } else {
        s.lineStart = s.screenTop + (cursor.row - s.windowTop) * s.lineWidth;
        s.lineEnd = s.lineStart + s.lineLast;
    }
    s.cursorPtr = s.lineStart + (cursor.col - s.windowLeft);
}

std::uint8_t rowAttribute(const Session& s, int row, std::uint16_t address) {
    // A zero textAttr turns every colour off. The bottom row gets the 0x08 bit, and the command
    // row and block rows are reversed. A block row is one whose address lies from blockStart to
    // the end of blockEnd's record.
    if (s.textAttr == 0) return 0;
    if (row == s.windowBottom) return s.textAttr | 0x08;
    if (row == s.commandRow) return reverseAttr(s.textAttr);
    if (s.blockStart <= address && address <= s.blockEnd + s.lineLast) return reverseAttr(s.textAttr);
    return s.textAttr;
}

// Rows opened by a scroll take the last text row's colours at the cursor byte, so a scroll inside
// the block fills in reversed.
std::uint8_t scrollFill(const Session& s) { return rowAttribute(s, s.lastTextRow, s.cursorPtr); }

void paintRows(Session& s, int firstRow, int count, const char* text) {
    s.con.hideCursor();
    // Rows up to the command row are read from the image; rows below it come from text. The
    // command row reads from lineStart, which is the scratch record in command mode.
    const bool fromImage = firstRow <= s.commandRow;
    std::uint16_t address =
        firstRow == s.commandRow ? s.lineStart : s.screenTop + (firstRow - s.windowTop) * s.lineWidth;
    const auto* source = fromImage ? &s.at(address) : reinterpret_cast<const std::uint8_t*>(text);
    for (int row = firstRow; row < firstRow + count; ++row, source += s.lineWidth) {
        // cursorPtr is moved to each painted row's start and left at the last one's.
        if (fromImage) s.cursorPtr = address;
        const std::uint8_t attr = rowAttribute(s, row, address);
        address += s.lineWidth;
        if (s.directVideo) {
            // A zero from the direct write ends the painting early.
            if (s.con.putRowDirect(row, s.windowLeft, source, attr, s.lineWidth) == 0) break;
            continue;
        }
        int i = 0;
        // Cells are written up to a zero byte. A shorter text gets one blank after it and ends the
        // painting, so a message covers only its own cells.
        for (; i < s.lineWidth && source[i] != 0; ++i) s.con.writeCells(row, s.windowLeft + i, source[i], attr, 1);
        if (i < s.lineWidth) {
            s.con.writeCells(row, s.windowLeft + i, blank, attr, 1);
            break;
        }
    }
    s.con.showCursor();
}

void paintWindow(Session& s) { paintRows(s, s.windowTop, s.textRows); }

void showMessage(Session& s, const char* text) {
    paintRows(s, s.windowBottom, 1, text);
    // Each message raises messageHold, which refreshMessage counts down to bring the hint back.
    ++s.messageHold;
}

// Keeps the cursor off START and END, and sets screenBottom. With width 80, 20 rows, screenTop
// 1000 and textEnd 1479, END's row is windowTop+5, so rows from there go to windowTop+4.
int boundCursorRow(Session& s, int row) {
    s.screenBottom = s.screenTop + s.screenBytes - 1;
    if (s.screenTop <= s.textBase && row <= s.windowTop) return s.windowTop + 1;
    if (s.textEnd > s.screenBottom) return row;
    const int endRow = s.windowTop + (s.textEnd - s.screenTop + 1) / s.lineWidth - 1;
    return row >= endRow ? endRow - 1 : row;
}

Cursor refreshMessage(Session& s, Cursor cursor) {
    // A hold of 1 means just shown: it becomes 2, so the message outlasts this key. At the next
    // refresh it falls back to 1, the hint returns, and the hold is cleared.
    if (s.messageHold == 1) {
        s.messageHold = 2;
    } else if (s.messageHold >= 2 && --s.messageHold == 1) {
        showMessage(s, s.tabsMode ? msg::tabsHint : msg::hint);
        s.messageHold = 0;
    }
    // Command and tabs modes pin the cursor to the command row; otherwise the row is bounded, and
    // the cursor line and byte are found again from it.
    cursor.row = (s.commandMode || s.tabsMode) ? s.commandRow : boundCursorRow(s, cursor.row);
    locateCursor(s, cursor);
    return cursor;
}

void refreshStatus(Session& s, Cursor cursor) {
    // On the command row the saved text cursor is bounded instead, because the status reports it.
    if (cursor.row == s.commandRow) s.savedCursor.row = boundCursorRow(s, s.savedCursor.row);
    drawMarker(s);
    Cursor shown = (s.commandMode && !s.tabsMode) ? s.savedCursor : cursor;
    int pastMargin = 0;
    // A cursor past the right margin is reported as the margin's column plus one.
    if (shown.col > s.rightMargin) {
        --shown.col;
        pastMargin = 1;
    }
    const int offset = cellAddress(s, shown.row, shown.col) - s.textBase;
    const int line = offset / s.lineWidth, column = offset % s.lineWidth + 1 + pastMargin;
    const int right = s.windowRight;
    const int statusRow = s.tabsMode ? s.windowBottom : s.commandRow;
    const std::uint8_t attr = rowAttribute(s, statusRow, 0);
    writeNumber(s, statusRow, right, static_cast<unsigned>(column), 2, attr);
    if (!s.tabsMode) {
        writeNumber(s, statusRow, right - 3, static_cast<unsigned>(line), 4, attr);
        const std::uint8_t letters[] = {s.insertMode ? std::uint8_t{'I'} : blank,
                                        s.wrapMode ? std::uint8_t{'W'} : blank, s.enterMode ? std::uint8_t{'X'} : blank,
                                        s.graphicMode ? std::uint8_t{'G'} : blank};
        // The letters I, W, X and G go right to left from right-8.
        for (int i = 0; i < 4; ++i) s.con.writeCells(s.commandRow, right - 8 - i, letters[i], attr, 1);
    }
    s.con.setCursorPos(cursor.row, cursor.col);
}

std::uint8_t shownCharacter(const Session& s, int row, int col) {
    const std::uint16_t address = cellAddress(s, row, col);
    // Bytes at or past textEnd show as blanks.
    return address >= s.textEnd ? blank : s.at(address);
}

// The marker swaps the colours of the text's own cell and makes it blink; taking
// it away gives the cell back the text's byte in the row's colours. The cell is
// rewritten whenever it does not show exactly the marker, so that a cell flagged
// by "Line already full  " is marked too, and never stays reversed.
void drawMarker(Session& s) {
    // A markerState of 0 means no marker.
    if (s.markerState == 0) return;
    const Cursor at = s.savedCursor;
    const console::Cell cell = s.con.readCell(at.row, at.col);
    const std::uint8_t plain = rowAttribute(s, at.row, cellAddress(s, at.row, at.col));
    // The 0x88 bits are dropped before reversing, then 0x80 is set.
    const std::uint8_t marked = reverseAttr(plain & 0x77) | 0x80;
    std::uint8_t wanted = marked;
    // State 0x77 asks for one removal: the cell gets its plain colours and the state becomes 0xF7.
    if (s.markerState == 0x77) {
        s.markerState = 0xF7;
        wanted = plain;
    } else if (cell.attribute == marked) {
        return;
    }
    s.con.writeCells(at.row, at.col, shownCharacter(s, at.row, at.col), wanted, 1);
}

}  // namespace editor
