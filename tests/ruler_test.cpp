// The ruler parse, the default ruler by window width, and Tab / Shift-Tab.
#include <gtest/gtest.h>

#include "ruler/ruler.h"
#include "support.h"

namespace {

struct Parsed {
    std::vector<int> stops;  // relative to windowLeft
    int left, right;         // relative to windowLeft
    int error;
    std::string rebuilt;
};

// Pads or cuts the line to the session's line width with blanks, then resets and recomputes the
// margins and clears rulerError, so each call starts from the same state even on a shared bench.
// Results are read back relative to windowLeft, and the rebuilt ruler text has its trailing blanks
// trimmed.
Parsed parse(test::SessionBench& bench, std::string line) {
    editor::Session& s = bench.s;
    line.resize(s.lineWidth, ' ');
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    s.rulerError = 0;
    ruler::applyRuler(s, reinterpret_cast<const std::uint8_t*>(line.data()));
    Parsed p{{}, s.leftMargin - s.windowLeft, s.rightMargin - s.windowLeft, s.rulerError, {}};
    for (int i = 0; i < s.tabCount; ++i) p.stops.push_back(s.tabStops[i] - s.windowLeft);
    p.rebuilt.assign(s.rulerText.begin(), s.rulerText.begin() + s.lineWidth);
    // On an all-blank ruler, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    p.rebuilt.erase(p.rebuilt.find_last_not_of(' ') + 1);
    return p;
}

TEST(Ruler, MarksTable) {
    struct Case {
        std::string line;
        std::vector<int> stops;
        int left, right, error;
        std::string rebuilt;
    };
    // Lowercase l and r read as L and R. Rows with error 1 rebuild every mark as T and keep the
    // margins at 0 and 29. In the 16- and 17-mark rows only the first 15 marks become stops, and
    // the error is 2.
    const Case cases[] = {
        {"", {0}, 0, 29, 0, "T"},
        {"  l   r", {2, 6}, 2, 6, 0, "  L   R"},
        {"T L R", {0, 2, 4}, 0, 29, 1, "T T T"},
        {"L T R T", {0, 2, 4, 6}, 0, 29, 1, "T T T T"},
        {"T R", {0, 2}, 0, 29, 0, "T T"},
        {"L L R", {0, 2, 4}, 0, 4, 0, "L T R"},
        {"L x 9", {0, 2, 4}, 0, 29, 1, "T T T"},
        {"LTTTTTTTTTTTTTRT", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, 14, 2, "LTTTTTTTTTTTTTR"},
        {"TTTTTTTTTTTTTTTTL", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, 29, 2, "TTTTTTTTTTTTTTT"},
    };
    // One bench of width 30 serves every case; parse resets its margins and error each time.
    test::SessionBench bench("", 30);
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.line + "]");
        const Parsed p = parse(bench, c.line);
        EXPECT_EQ(p.stops, c.stops);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.rebuilt, c.rebuilt);
    }
}

TEST(Ruler, DefaultRulerByWindowWidth) {
    struct Case {
        int width, stopCount, left, right, error;
    };
    // At width 80 the margins are still 4 and 74 but the error is 2; from width 74 down the error
    // is 1 and the margins fall back to 0 and width - 1.
    for (const Case& c : {Case{80, 15, 4, 74, 2},
                          {78, 15, 4, 74, 0},
                          {75, 15, 4, 74, 0},
                          {74, 14, 0, 73, 1},
                          {70, 14, 0, 69, 1},
                          {30, 6, 0, 29, 1},
                          {18, 3, 0, 17, 1}}) {
        SCOPED_TRACE(c.width);
        test::SessionBench bench("", c.width);
        const Parsed p = parse(bench, std::string(ruler::defaultRulerText, 80));
        EXPECT_EQ(static_cast<int>(p.stops.size()), c.stopCount);
        EXPECT_EQ(p.stops.front(), 4);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(bench.s.savedMargins.leftMargin, bench.s.leftMargin);  // the new set is also the saved one
    }
}

TEST(Ruler, TabVisitsTheStopsAndStopsAtTheEnds) {
    test::SessionBench bench("", 78);
    parse(bench, std::string(ruler::defaultRulerText, 80));
    std::vector<int> visited;
    editor::Cursor cursor{1, 4};
    // The loop ends when tabRight returns the same column, which is the last stop at 74.
    for (;;) {
        const editor::Cursor next = ruler::tabRight(bench.s, cursor);
        if (next.col == cursor.col) break;
        visited.push_back(next.col);
        cursor = next;
    }
    EXPECT_EQ(visited, (std::vector<int>{9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59, 64, 69, 74}));
    // From 10, tabLeft reaches stop 9. At 4, the first stop, and at 2, left of every stop, the
    // cursor does not move.
    EXPECT_EQ(ruler::tabLeft(bench.s, {1, 10}).col, 9);
    EXPECT_EQ(ruler::tabLeft(bench.s, {1, 4}).col, 4);
    EXPECT_EQ(ruler::tabLeft(bench.s, {1, 2}).col, 2);
}

}  // namespace
