// The command line (finds and line counts, run by Enter and F10) and TABS mode
// (the ruler edited on the command row), on a bordered 80 x 25 screen: text rows
// 1 to 21, the command row 22, the message row 23, columns 1 to 78.
#include <gtest/gtest.h>

#include "support.h"

namespace {

struct State {
    editor::Cursor cursor{}, saved{};
    int topLine = 0;
    bool commandMode = false, tabsMode = false;
    std::vector<int> stops;  // relative to the window
    int leftMargin = 0, rightMargin = 0;
    std::string message, commandRow;
};

// Runs the keys on the text (the session starts in command mode) and reports
// the state at the last key wait; narrow: a 30-column window, whose margins are its edges.
State after(const std::string& text, const std::string& keys, bool narrow = false) {
    State st;
    test::EditorRunArgs setup{text, keys, test::optionWord(), test::corner(1, 1),
                              narrow ? test::corner(25, 32) : test::corner(25, 80)};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        st.cursor = c;
        st.saved = s.savedCursor;
        st.topLine = (s.screenTop - s.textBase) / s.lineWidth;
        st.commandMode = s.commandMode;
        st.tabsMode = s.tabsMode;
        st.stops.clear();
        for (int i = 0; i < s.tabCount; ++i) st.stops.push_back(s.tabStops[i] - s.windowLeft);
        st.leftMargin = s.leftMargin - s.windowLeft;
        st.rightMargin = s.rightMargin - s.windowLeft;
    };
    const test::Run r = test::runEditor(setup);
    st.message = r.row(23).substr(1, 19);
    st.commandRow = r.row(22).substr(1, 78);
    return st;
}

const std::string notRecognized = "CMND not recognized", notFound = "NOT FOUND          ";
const std::string hint = "FNs: 1H 2I 4Q 5D 9F";

TEST(CommandLine, Grammar) {
    struct Case {
        std::string command;
        bool recognized;
    };
    for (const Case& c : {Case{"/abc", true},
                          {"-/abc", true},
                          {"12", true},
                          {"-12", true},
                          {"  /abc  ", true},
                          {"0", true},
                          {"-0", true},
                          {"99999", true},
                          {"/ x", true},
                          {"", false},
                          {"- 5", false},
                          {"--5", false},
                          {"12a", false},
                          {"123456", false},
                          {"/", false},
                          {"-/", false},
                          {"x", false},
                          {"-", false},
                          {"1 2", false}}) {
        SCOPED_TRACE(c.command);
        const std::string typed = c.command.empty() ? "" : "\"" + c.command + "\" ";
        const State st = after(test::numberedLines(40, " abc"), typed + "Enter");
        EXPECT_EQ(st.message == notRecognized, !c.recognized) << st.message;
        EXPECT_TRUE(st.commandMode);
        EXPECT_EQ(st.cursor.col, 1);
    }
    // A minus sign in the last column has nothing after it.
    EXPECT_EQ(after("x\r\n", "End Left \"-\" Enter").message, notRecognized);
}

TEST(CommandLine, Finds) {
    // The text cursor waits at the left margin (byte 4 of line 1); a find starts after it.
    const std::string text = "#### xx ABC yy {1}\r\n" + std::string(70, 'q') + "END\r\nNEXT abc\r\n";
    struct Case {
        std::string name, keys;
        int savedRow, savedCol;
        std::string message;
    };
    for (const Case& c : {Case{"case folds", "\"/abc\" Enter", 2, 9, hint},
                          {"bit 0x20 pairs", "\"/[1]\" Enter", 2, 16, hint},
                          {"over a record end", "\"/END     NEXT\" Enter", 3, 71, hint},
                          {"steps through", "\"/abc\" Enter Enter", 4, 6, hint},
                          {"then not found, marker kept", "\"/abc\" Enter Enter Enter", 4, 6, notFound},
                          {"backward", "Esc Ctrl-PgDn Esc \"-/abc\" Enter", 2, 9, hint}}) {
        SCOPED_TRACE(c.name);
        const State st = after(text, c.keys);
        EXPECT_EQ(st.saved.row, c.savedRow);
        EXPECT_EQ(st.saved.col, c.savedCol);
        EXPECT_EQ(st.message, c.message);
    }
    // From the last byte of the last text line forward, and from the first of the first backward.
    EXPECT_EQ(after("ab\r\ncd\r\n", "Esc Down Ctrl-Right Esc \"/d\" Enter", true).message, notFound);
    EXPECT_EQ(after("ab\r\ncd\r\n", "Esc Home Esc \"-/x\" Enter", true).message, notFound);
    EXPECT_EQ(after("ab\r\ncd\r\n", "Esc Home Esc \"-/x\" Enter", true).saved.col, 1);
}

TEST(CommandLine, FoundLinesStandOnTheLastTextRowOrTheirOwn) {
    const std::string text = test::numberedLines(60, " word");
    const State deep = after(text, "\"/line50 \" Enter");
    EXPECT_EQ(deep.topLine, 50 - 20);
    EXPECT_EQ(deep.saved.row, 21);
    EXPECT_EQ(deep.saved.col, 5);
    const State near = after(text, "\"/line5 \" Enter");
    EXPECT_EQ(near.topLine, 0);
    EXPECT_EQ(near.saved.row, 1 + 5);
}

TEST(CommandLine, LineCounts) {
    const std::string text = test::numberedLines(60, "");
    struct Case {
        std::string keys;
        int topLine;
    };
    for (const Case& c : {Case{"\"10\" Enter", 10},
                          {"\"0\" Enter", 0},
                          {"\"-0\" Enter", 0},
                          {"\"10\" Enter \"-3\" Enter", 7},
                          {"Esc PgDn Esc \"-30\" Enter", 0},
                          {"\"99999\" Enter", 62 - 21},
                          {"\"55\" Enter", 62 - 21}}) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(after(text, c.keys).topLine, c.topLine);
    }
    const State short_ = after(test::numberedLines(5, ""), "\"3\" Enter");
    EXPECT_EQ(short_.topLine, 0);  // the whole text fits: shown from START
}

TEST(CommandLine, F10) {
    const std::string text = "one   abc\r\ntwo   abc\r\nthree abc\r\n";
    const State fresh = after(text, "Esc F10");  // an empty command line, from text mode
    EXPECT_EQ(fresh.message, notRecognized);
    EXPECT_TRUE(fresh.commandMode);
    EXPECT_EQ(fresh.cursor.row, 22);

    const State found = after(text, "\"/abc\" F10");
    EXPECT_FALSE(found.commandMode);
    EXPECT_EQ(found.cursor.row, 2);
    EXPECT_EQ(found.cursor.col, 7);
    const State again = after(text, "\"/abc\" F10 F10");  // from text mode: the last command, from the cursor
    EXPECT_EQ(again.cursor.row, 3);

    const State margin = after("xy\r\nab\r\n", "\"/a\" F10");  // the occurrence lies left of the left margin
    EXPECT_EQ(margin.cursor.row, 3);
    EXPECT_EQ(margin.cursor.col, 5);
    EXPECT_EQ(margin.message, "Field is in margin ");

    const State held = after(text, "\"/abc\" Alt-L F10");  // "Not allowed here   " is still held
    EXPECT_TRUE(held.commandMode);
    EXPECT_EQ(held.saved.col, 7);  // the find ran all the same
}

// Types a ruler over the command row in TABS mode: blank from the first column, then the marks.
std::string ruler(const std::string& marks) { return "F8 Alt-E \"" + marks + "\""; }

TEST(TabsMode, RulerCases) {
    struct Case {
        std::string name, marks;
        std::vector<int> stops;
        int left, right;
        std::string message;
    };
    for (const Case& c :
         {Case{"all blank", "", {0}, 0, 77, hint},
          {"lower-case letters", "  l    t    r", {2, 7, 12}, 2, 12, hint},
          {"T L R", "t  l  r", {0, 3, 6}, 0, 77, "??? Margins ignored"},
          {"L T R T", "l t r t", {0, 2, 4, 6}, 0, 77, "??? Margins ignored"},
          {"T R", "t   r", {0, 4}, 0, 77, hint},
          {"L L R", "l l r", {0, 2, 4}, 0, 4, hint},
          {"16 marks, R the 15th", "l" + std::string(13, 't') + "rx",
           std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, 14, "Max 15 TABS allowed"}}) {
        SCOPED_TRACE(c.name);
        const State st = after("x\r\n", "Esc " + ruler(c.marks) + " Enter");
        EXPECT_FALSE(st.tabsMode);
        EXPECT_FALSE(st.commandMode);
        EXPECT_EQ(st.stops, c.stops);
        EXPECT_EQ(st.leftMargin, c.left);
        EXPECT_EQ(st.rightMargin, c.right);
        EXPECT_EQ(st.message, c.message);
    }
    EXPECT_EQ(after("x\r\n", "Esc " + ruler("") + " Enter F8").commandRow.substr(0, 3), "T  ");
    EXPECT_EQ(after("x\r\n", "Esc " + ruler("  l    t    r") + " Enter F8").commandRow.substr(0, 14), "  L    T    R ");
}

TEST(TabsMode, EscLeavesEverythingAsBefore) {
    const State st = after("x\r\n", "Esc " + ruler("l r") + " Esc");
    EXPECT_EQ(st.stops.size(), 15u);
    EXPECT_EQ(st.leftMargin, 4);
    EXPECT_EQ(st.rightMargin, 74);
    EXPECT_EQ(st.message, hint);
    EXPECT_FALSE(st.tabsMode);
    EXPECT_EQ(st.commandRow.substr(0, 10), std::string(10, ' '));  // the ruler row left blank
}

TEST(TabsMode, LeavingPutsTheCursorInsideTheNewMargins) {
    const State st = after("abc\r\n", "Esc Right*2 " + ruler("    l   r") + " Enter", true);
    EXPECT_EQ(st.cursor.col, 1 + 4);
    EXPECT_EQ(st.message, "Field is in margin ");
    const State fromCommand = after("x\r\n", ruler("l  r") + " Enter");  // entered from command mode
    EXPECT_FALSE(fromCommand.commandMode);
    EXPECT_FALSE(fromCommand.tabsMode);
}

TEST(TabsMode, ColumnDisplayRefusalsAndAFormFeedRuler) {
    const test::Run r = test::runEditor({"x\r\n", "F8 Right*11"});
    EXPECT_EQ(r.row(23).substr(77, 2), "12");
    EXPECT_EQ(r.row(23).substr(1, 19), "TABS:(Esc)Enter    ");
    const test::Run first = test::runEditor({"x\r\n", "F8"});
    EXPECT_EQ(first.row(23).substr(77, 2), " 1");
    for (const char* refused : {"Up", "F8", "F10", "Ctrl-P", "Alt-L", "F2"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(after("x\r\n", std::string("F8 ") + refused).message, "Not allowed here   ");
    }
    const State help = after("x\r\n", "F8 F1 Esc");  // F1 is taken in TABS mode
    EXPECT_TRUE(help.tabsMode);
    EXPECT_EQ(help.message, "TABS:(Esc)Enter    ");
    const State formFeed = after("x\r\n", "F8 Alt-G Ctrl-L Enter");
    EXPECT_FALSE(formFeed.tabsMode);
}

}  // namespace
