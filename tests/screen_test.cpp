// Message timing, the status fields, row bounding and the marker.
#include <gtest/gtest.h>

#include "editor/screen.h"
#include "support.h"

namespace {

// The first 19 cells of the window's bottom row, where a message or the function-key hint stands.
std::string messageRow(const test::SessionBench& b) {
    return test::screenRow(*b.machine, b.s.windowBottom).substr(0, 19);
}

// A message shown survives the first refreshMessage after it and gives way to the hint at the
// second, leaving messageHold at 0. Two messages in one key bring the hint back at the first
// refresh.
TEST(Screen, MessageStaysUntilTheNextKeyHasBeenHandled) {
    test::SessionBench b("a\r\n", 40, 10);
    editor::Session& s = b.s;
    editor::Cursor c{2, 0};
    s.messageHold = 0;
    editor::showMessage(s, "At END-of-FILE !!!!");
    c = editor::refreshMessage(s, c);  // the loop top before the next key
    EXPECT_EQ(messageRow(b), "At END-of-FILE !!!!");
    c = editor::refreshMessage(s, c);  // that key posted nothing
    EXPECT_EQ(messageRow(b), "FNs: 1H 2I 4Q 5D 9F");
    EXPECT_EQ(s.messageHold, 0);
    editor::showMessage(s, "Not allowed here   ");
    editor::showMessage(s, "BUFFER is full.....");  // two in one key: the hint returns at once
    editor::refreshMessage(s, c);
    EXPECT_EQ(messageRow(b), "FNs: 1H 2I 4Q 5D 9F");
    // With tabsMode set, the refresh shows the tabs prompt rather than the hint, even with a hold
    // of 2.
    s.tabsMode = 1;
    s.messageHold = 2;
    editor::refreshMessage(s, c);
    EXPECT_EQ(messageRow(b), "TABS:(Esc)Enter    ");
}

TEST(Screen, StatusFields) {
    struct Case {
        int col;  // relative to windowLeft
        std::uint8_t wrap;
        std::string right;  // cells R-11 .. R
    };
    for (const Case& c :
         {Case{0, 0, "        1  1"}, {9, 0, "        1 10"}, {4, 1, "  W     1  5"}, {75, 1, "  W     1 76"}}) {
        SCOPED_TRACE(c.col);
        test::SessionBench b("a\r\nb\r\n", 78, 23);
        editor::Session& s = b.s;
        s.wrapMode = c.wrap;
        s.rightMargin = static_cast<std::uint8_t>(s.windowLeft + 74);
        const editor::Cursor cursor{1, c.col};
        editor::locateCursor(s, cursor);
        editor::refreshStatus(s, cursor);
        // Cells 66 to 77: the twelve that end at the last column of the 78-wide screen.
        EXPECT_EQ(test::screenRow(*b.machine, s.commandRow).substr(77 - 11, 12), c.right);
    }
}

TEST(Screen, StatusCellsOneColumnOutsideTheWindowReportTheirOwnLine) {
    test::SessionBench b("a\r\nb\r\n", 78, 23);
    editor::Session& s = b.s;
    s.rightMargin = static_cast<std::uint8_t>(s.windowRight);
    const editor::Cursor cursor{2, s.windowRight + 1};
    editor::refreshStatus(s, cursor);
    EXPECT_EQ(test::screenRow(*b.machine, s.commandRow).substr(71, 7), "   2 79");
}

TEST(Screen, BoundCursorRow) {
    test::SessionBench b("a\r\nb\r\nc\r\n", 40, 10);  // START, 3 lines, END on rows 0..4; 8 text rows
    editor::Session& s = b.s;
    // Rows above the first text line move down to it (0 to 1), and rows past the last (END on 4,
    // or 7) move up to 3.
    EXPECT_EQ(editor::boundCursorRow(s, 0), 1);
    EXPECT_EQ(editor::boundCursorRow(s, 3), 3);
    EXPECT_EQ(editor::boundCursorRow(s, 4), 3);
    EXPECT_EQ(editor::boundCursorRow(s, 7), 3);
    // Scrolled one line down, row 0 holds a text line and the last text line rises to row 2.
    s.screenTop = static_cast<std::uint16_t>(s.textBase + s.lineWidth);  // START scrolled away
    EXPECT_EQ(editor::boundCursorRow(s, 0), 0);
    EXPECT_EQ(editor::boundCursorRow(s, 3), 2);
}

TEST(Screen, RowColoursAndTheMarker) {
    test::SessionBench b("a\r\nb\r\nc\r\n", 40, 10);
    editor::Session& s = b.s;
    s.textAttr = 0x17;
    s.blockStart = s.blockEnd = static_cast<std::uint16_t>(s.textBase + 2 * s.lineWidth);
    editor::paintWindow(s);
    EXPECT_EQ(test::screenAttr(*b.machine, 1, 0), 0x17);
    EXPECT_EQ(test::screenAttr(*b.machine, 2, 0), 0x71);
    EXPECT_EQ(editor::rowAttribute(s, s.commandRow, 0), 0x71);
    EXPECT_EQ(editor::rowAttribute(s, s.windowBottom, 0), 0x1F);
    s.savedCursor = {3, 0};
    // The marker state 0xF7 turns the cell at savedCursor from 0x17 to 0xF1, and 0x77 turns it
    // back.
    s.markerState = 0xF7;
    editor::drawMarker(s);
    editor::drawMarker(s);  // a marked cell stays marked
    EXPECT_EQ(test::screenAttr(*b.machine, 3, 0), 0xF1);
    s.markerState = 0x77;
    editor::drawMarker(s);
    EXPECT_EQ(test::screenAttr(*b.machine, 3, 0), 0x17);
    s.textAttr = 0;
    editor::paintWindow(s);
    EXPECT_EQ(test::screenAttr(*b.machine, 1, 0), 0x00);
    EXPECT_EQ(test::screenRow(*b.machine, 1)[0], 'a');  // painted, though nothing shows
}

}  // namespace
