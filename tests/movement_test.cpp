// Cursor and view movement at the edges of the text and of the window
// (a bordered 80 x 25 screen: text rows 1 to 21, columns 1 to 78, margins 5 and 75).
#include <gtest/gtest.h>

#include "editor/movement.h"
#include "support.h"

namespace {

// Adds the whole run to the key-wait state, so a test can read both where the cursor ended and the
// machine's counters for the same keys.
struct Where : test::KeyWait {
    test::Run run;
};

// Runs the keys in text mode (Esc first) and reports the state at the last key wait.
Where after(const std::string& text, const std::string& keys, std::uint16_t optionWord = test::optionWord()) {
    Where w;
    test::EditorRunArgs setup{text, "Esc " + keys, optionWord};
    // The callback fires before every key, and each call overwrites the KeyWait part, so only the
    // state from the last key remains. The cast assigns just that base part, which leaves run for
    // the line below to fill.
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        static_cast<test::KeyWait&>(w) = test::keyWaitOf(s, c);
    };
    // Assigned after runEditor returns, so run is never touched by the callbacks made while it
    // runs.
    w.run = test::runEditor(setup);
    return w;
}

TEST(Movement, VerticalAtTheEdges) {
    struct Case {
        std::string name;
        int lines;
        std::string keys;
        int line, row, topLine;
    };
    for (const Case& c : {Case{"up on the first line", 5, "Up", 1, 2, 0},
                          {"down on the last line", 5, "Down*4 Down", 5, 6, 0},
                          {"down brings END into view", 20, "Ctrl-End Down", 20, 20, 1},
                          {"down scrolls", 40, "Ctrl-End Down", 21, 21, 1},
                          {"up scrolls", 40, "Ctrl-End Down*3 Ctrl-Home Up", 2, 1, 2},
                          {"ctrl-home with START on top", 40, "Down*5 Ctrl-Home", 1, 2, 0},
                          {"ctrl-pgdn", 40, "Ctrl-PgDn", 40, 20, 21},
                          {"ctrl-pgup", 40, "Ctrl-PgDn Ctrl-PgUp", 1, 2, 0},
                          {"pgdn overlaps one line", 60, "PgDn", 21, 2, 20},
                          {"pgdn near the end shows END last", 30, "PgDn", 12, 2, 11},
                          {"pgdn on a short text", 5, "PgDn", 1, 2, 0},
                          {"pgup near the top", 60, "PgDn PgUp", 1, 2, 0}}) {
        SCOPED_TRACE(c.name);
        // Every line carries the same " word two" tail, so only the line count differs between
        // cases.
        const Where w = after(test::numberedLines(c.lines, " word two"), c.keys);
        EXPECT_EQ(w.line, c.line);
        EXPECT_EQ(w.row, c.row);
        EXPECT_EQ(w.topLine, c.topLine);
        // Each case expects the function-key hint, so a move that stops at an edge shows no
        // message.
        EXPECT_EQ(w.message, "FNs: 1H 2I 4Q 5D 9F");
    }
}

TEST(Movement, HorizontalAtTheMargins) {
    struct Case {
        std::string name;
        std::string keys;
        std::uint16_t optionWord;
        int line, col;
        std::string message;
    };
    const std::string hint = "FNs: 1H 2I 4Q 5D 9F";
    for (const Case& c :
         {Case{"left on the first line", "Left", test::optionWord(), 1, 75, hint},
          {"left wraps to the line above", "Down Left", test::optionWord(), 1, 75, hint},
          {"right at the margin, wrap off", "Home Right*71", test::optionWord(), 2, 5, hint},
          {"right at the margin of the last line", "Ctrl-PgDn Home Right*71", test::optionWord(), 4, 75,
           "At END-of-FILE !!!!"},
          {"right past the margin, wrap on", "Home Right*71", test::optionWord({.flow = 1}), 1, 76, hint},
          {"then to the next line", "Home Right*72", test::optionWord({.flow = 1}), 2, 5, hint},
          {"home", "End Home", test::optionWord(), 1, 5, hint},
          {"end", "End", test::optionWord(), 1, 19, hint},
          {"end on a blank line", "Down*3 End", test::optionWord(), 4, 6, hint},
          {"word right", "Ctrl-Right", test::optionWord(), 1, 11, hint},
          {"word right on the last word", "Ctrl-Right*3", test::optionWord(), 1, 75, hint},
          {"word left on the first word", "Ctrl-Right Ctrl-Left Ctrl-Left", test::optionWord(), 1, 5, hint},
          {"word left from a blank", "Ctrl-Right Left Ctrl-Left", test::optionWord(), 1, 5, hint},
          {"word left from left of the margin", "F5*4 Ctrl-Left Ctrl-Left", test::optionWord(), 1, 5, hint},
          {"tab", "Tab Tab", test::optionWord(), 1, 15, hint},
          {"shift-tab at the first stop", "Shift-Tab", test::optionWord(), 1, 5, hint}}) {
        SCOPED_TRACE(c.name);
        // The extra CR LF adds a blank fourth line, which the "end on a blank line" case moves to.
        const Where w = after(test::numberedLines(3, " word two") + "\r\n", c.keys, c.optionWord);
        EXPECT_EQ(w.line, c.line);
        EXPECT_EQ(w.col, c.col);
        EXPECT_EQ(w.message, c.message);
    }
}

TEST(Movement, EndOnTheRightMarginStaysOnTheCharacter) {
    // Four spaces and 71 characters fill columns 1 to 75, so the last character sits on the right
    // margin. End must leave the cursor on it, not at column 76.
    const Where w = after("    " + std::string(71, 'x') + "\r\n", "End");
    EXPECT_EQ(w.col, 75);
}

// Counters are cumulative over a run, so each expectation subtracts a run that stops one key
// earlier. downUp serves as the baseline for up because it differs only by the final Up.
TEST(Movement, OneLineMovesScrollOnceAndPaintOneRow) {
    const std::string text = test::numberedLines(40, " word two");
    const Where before = after(text, "Ctrl-End");
    const Where down = after(text, "Ctrl-End Down");
    const Where up = after(text, "Ctrl-End Down Ctrl-Home Up");
    const Where downUp = after(text, "Ctrl-End Down Ctrl-Home");
    const pc::Stats& b = before.run.machine->stats;
    const pc::Stats& d = down.run.machine->stats;
    EXPECT_EQ(d.scrolls - b.scrolls, 1u);
    // 78 is one wait per text column, for columns 1 to 78.
    EXPECT_EQ(d.retraceWaits - b.retraceWaits, 78u);  // one row stored directly
    const pc::Stats& u = up.run.machine->stats;
    const pc::Stats& du = downUp.run.machine->stats;
    EXPECT_EQ(u.scrolls - du.scrolls, 1u);
    EXPECT_EQ(u.retraceWaits - du.retraceWaits, 78u);
    const Where paged = after(text, "Ctrl-End PgDn");
    // PgDn repaints every one of the 21 text rows: 21 × 78 = 1638 waits.
    EXPECT_EQ(paged.run.machine->stats.retraceWaits - b.retraceWaits, 21u * 78u);
}

TEST(Movement, RowsBelowEndAreBlankedByAPageMove) {
    test::SessionBench bench(test::numberedLines(3, " word two"), 78, 23);
    editor::Session& s = bench.s;
    // Painting every row up to the command row with 'Z' shows which rows pageDown rewrites,
    // because an untouched row still starts with 'Z'.
    for (int row = 0; row <= s.commandRow; ++row) s.con.writeCells(row, 0, 'Z', 0x07, 78);
    editor::pageDown(s, {2, 4});
    EXPECT_EQ(test::screenRow(*bench.machine, 4).substr(0, 3), "\xC3\xC4\xC4");  // END on row 4
    // Rows below the END line must be blanked rather than left showing what was there before.
    for (int row = 5; row <= s.lastTextRow; ++row)
        EXPECT_EQ(test::screenRow(*bench.machine, row).substr(0, 78), std::string(78, ' '));
    // The command row keeps its 'Z', so the page move writes text rows only.
    EXPECT_EQ(test::screenRow(*bench.machine, s.commandRow)[0], 'Z');
}

}  // namespace

namespace {

// With the right margin on the window's last column, the cursor one column past it
// stands after its own line: the word moves never look at the next line.
TEST(Movement, WordMovesFromPastTheWindowEdge) {
    // 60 'a', a space and 9 'b' make 70 columns. The window ends at column 72, so End then Right
    // puts the cursor just past the window's last text column.
    const std::string line = std::string(60, 'a') + " " + std::string(9, 'b') + "\r\nZzz\r\n";  // 70 columns
    struct Case {
        std::string keys;
        int col;
    };
    // Ctrl-Left lands on the first 'b', after 60 letters and a space: 1 + 61. Ctrl-Right lands on
    // the last 'b': 1 + 69.
    for (const Case& c : {Case{"End Right Ctrl-Left", 1 + 61}, {"End Right Ctrl-Right", 1 + 69}}) {
        SCOPED_TRACE(c.keys);
        test::EditorRunArgs setup{line, "Esc " + c.keys, test::optionWord({.flow = 2}), test::corner(1, 1),
                                  test::corner(25, 72)};
        editor::Cursor last{};
        // Keeps the cursor from the final key wait, overwriting the earlier ones.
        setup.beforeKey = [&](const editor::Session&, editor::Cursor cursor) { last = cursor; };
        test::runEditor(setup);
        // Row 2 is still the 70-column line, so neither word move reached the "Zzz" line.
        EXPECT_EQ(last.row, 2);
        EXPECT_EQ(last.col, c.col);
    }
}

}  // namespace
