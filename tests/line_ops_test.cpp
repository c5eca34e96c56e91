// Inserting, deleting, erasing and splitting lines, on the screen and in the image.
#include <gtest/gtest.h>

#include "editor/line_ops.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "support.h"

namespace {

// The cursor state the editor reported while waiting for keys, together with the saved text and
// the screen from a run that did not end in F9.
struct After : test::KeyWait {
    std::string text;
    std::unique_ptr<pc::Pc> machine;  // the screen before F9
};

// Runs the editor twice on the same keys. The first run keeps its machine, so its screen shows
// what the keys left. The second adds F9, so its text is what the file holds once saved. The
// callback still writes into a during the second run, so the cursor fields come from that run's
// last wait.
After after(const std::string& file, const std::string& keys) {
    After a;
    test::EditorRunArgs setup{file, "Esc " + keys};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        // Assigns only the KeyWait part, so the text and machine set around the runs are left
        // alone.
        static_cast<test::KeyWait&>(a) = test::keyWaitOf(s, c);
    };
    a.machine = std::move(test::runEditor(setup).machine);
    setup.keys += " F9";
    a.text = test::runEditor(setup).text();
    return a;
}

TEST(LineOps, DeletingLines) {
    const After only = after("    solo\r\n", "F5");
    EXPECT_EQ(only.text, "\r\n");
    EXPECT_EQ(only.enterMode, 1);
    EXPECT_EQ(only.line, 1);
    EXPECT_EQ(only.col, 1);  // windowLeft, not the left margin

    const After mark = after("a\r\n\x0C\x07\r\nb\r\n", "Down F5");
    EXPECT_EQ(mark.text, "a\r\n\r\nb\r\n");  // the empty line after the mark stays

    const After middle = after(test::numberedLines(3, ""), "Down F5");
    EXPECT_EQ(middle.text, "    line1\r\n    line3\r\n");
    EXPECT_EQ(middle.line, 2);
    EXPECT_EQ(test::screenRow(*middle.machine, 3).substr(1, 9), "    line3");
    EXPECT_EQ(test::screenRow(*middle.machine, 4).substr(1, 3), "\xC3\xC4\xC4");
    EXPECT_EQ(test::screenRow(*middle.machine, 5).substr(1, 5), "     ");
}

TEST(LineOps, DeletingAtTheEndOfALongTextKeepsEndOnItsRow) {
    const After a = after(test::numberedLines(40, ""), "Ctrl-PgDn Up*5 F5");
    EXPECT_EQ(a.topLine, 20);  // the window moved back one line
    EXPECT_EQ(a.row, 16);
    EXPECT_EQ(a.line, 35);  // the line that followed the deleted one
    EXPECT_EQ(test::screenRow(*a.machine, 21).substr(1, 3), "\xC3\xC4\xC4");
    EXPECT_EQ(test::screenRow(*a.machine, 1).substr(1, 10), "    line20");
    EXPECT_EQ(test::screenRow(*a.machine, 16).substr(1, 10), "    line36");
}

TEST(LineOps, DeletingBelowTheWindowPullsTheNextLineIn) {
    const After a = after(test::numberedLines(40, ""), "F5");
    EXPECT_EQ(test::screenRow(*a.machine, 21).substr(1, 10), "    line21");
    EXPECT_EQ(a.line, 1);
    EXPECT_EQ(a.row, 2);
}

TEST(LineOps, InsertingLines) {
    struct Case {
        std::string name, keys, text;
        int row, col;
    };
    const std::string three = test::numberedLines(3, "");
    // In the Alt-I case, End leaves the cursor at column 10 of "    line1", so the new line gets
    // nine spaces before x and the cursor ends at column 11. F2 and Alt-A start at the margin,
    // column 5.
    for (const Case& c :
         {Case{"F2 below, at the left margin", "End F2 \"x\"", "    line1\r\n    x\r\n    line2\r\n    line3\r\n", 3,
               6},
          {"Alt-I keeps the column", "End Alt-I \"x\"", "    line1\r\n         x\r\n    line2\r\n    line3\r\n", 3, 11},
          {"Alt-A above", "Down Alt-A \"x\"", "    line1\r\n    x\r\n    line2\r\n    line3\r\n", 3, 6},
          {"Alt-A on the first line", "Alt-A", "\r\n    line1\r\n    line2\r\n    line3\r\n", 2, 5}}) {
        SCOPED_TRACE(c.name);
        const After a = after(three, c.keys);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.row, c.row);
        EXPECT_EQ(a.col, c.col);
    }
}

TEST(LineOps, InsertingAtTheWindowEdges) {
    const After bottom = after(test::numberedLines(40, ""), "Ctrl-End Alt-I");
    EXPECT_EQ(bottom.row, 21);
    EXPECT_EQ(bottom.line, 21);
    EXPECT_EQ(bottom.topLine, 1);
    EXPECT_EQ(test::screenRow(*bottom.machine, 21).substr(1, 10), std::string(10, ' '));
    const After top = after(test::numberedLines(40, ""), "Ctrl-End Down*3 Ctrl-Home Alt-A");
    EXPECT_EQ(top.row, 1);
    EXPECT_EQ(top.topLine, 3);  // screenTop names the same record, now the blank line
    EXPECT_EQ(test::screenRow(*top.machine, 1).substr(1, 10), std::string(10, ' '));
    EXPECT_EQ(test::screenRow(*top.machine, 2).substr(1, 10), "    line3 ");
}

TEST(LineOps, EraseAndSplit) {
    struct Case {
        std::string name, file, keys, text;
    };
    // Four spaces and "abc def" fill 11 columns and 64 spaces follow, so ZZ lands in columns 76
    // and 77.
    const std::string zone = "    abc def" + std::string(64, ' ') + "ZZ\r\n";
    for (const Case& c :
         {Case{"F6 from the cursor", "    abc def\r\n", "Ctrl-Right F6", "    abc\r\n"},
          {"F6 takes the margin zone too", zone, "Ctrl-Right F6", "    abc\r\n"},
          {"F7 at the left margin", "    abc def\r\n", "F7", "\r\n    abc def\r\n"},
          {"F7 inside the line keeps columns", "    abc def\r\n", "Ctrl-Right F7", "    abc\r\n        def\r\n"},
          {"F7 past the end", "    abc\r\nnext\r\n", "End Right F7", "    abc\r\n\r\nnext\r\n"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(after(c.file, c.keys).text, c.text);
    }
    // Ctrl-Right puts the cursor on d at column 9, and the split keeps it there, on the first
    // line.
    const After split = after("    abc def\r\n", "Ctrl-Right F7");
    EXPECT_EQ(split.line, 1);
    EXPECT_EQ(split.col, 9);
}

TEST(LineOps, ScreenWork) {
    const std::string text = test::numberedLines(40, "");
    // Each run starts with the same keys, so subtracting the base run's counts leaves only what
    // the line operation cost.
    auto stats = [&](const std::string& keys) { return test::runEditor({text, "Esc Down " + keys}).machine->stats; };
    const pc::Stats base = stats("");
    const pc::Stats inserted = stats("Alt-I");
    EXPECT_EQ(inserted.scrolls - base.scrolls, 1u);
    EXPECT_EQ(inserted.retraceWaits, base.retraceWaits);  // the scroll alone shows the new line
    const pc::Stats deleted = stats("F5");
    EXPECT_EQ(deleted.scrolls - base.scrolls, 1u);
    EXPECT_EQ(deleted.retraceWaits - base.retraceWaits, 78u);
}

TEST(LineOps, BlockBoundsFollowInsertionsAndDeletions) {
    struct Case {
        int cursorLine;
        char key;  // i: insert below, d: delete
        int first, last;
    };
    for (const Case& c : {Case{2, 'i', 4, 6},
                          {3, 'i', 3, 6},
                          {5, 'i', 3, 5},
                          {6, 'i', 3, 5},
                          {3, 'd', 3, 4},
                          {2, 'd', 2, 4},
                          {5, 'd', 3, 4},
                          {7, 'd', 3, 5}}) {
        SCOPED_TRACE(std::string(1, c.key) + std::to_string(c.cursorLine));
        test::SessionBench bench(test::numberedLines(8, ""), 78, 23);
        editor::Session& s = bench.s;
        // Block bounds are addresses of line records, each lineWidth bytes after the one before,
        // counted from textBase and kept in 16 bits.
        auto record = [&](int line) { return static_cast<std::uint16_t>(s.textBase + line * s.lineWidth); };
        s.blockStart = record(3);
        s.blockEnd = record(5);
        const editor::Cursor cursor{c.cursorLine, 4};
        editor::locateCursor(s, cursor);
        if (c.key == 'i') {
            editor::insertLineBelow(s, cursor);
        } else {
            editor::deleteLine(s, cursor);
        }
        EXPECT_EQ(s.blockStart, record(c.first));
        EXPECT_EQ(s.blockEnd, record(c.last));
    }
}

}  // namespace
