// Page marks, automatic paging with its prompt, and the help screens, on a
// bordered 80 x 25 screen unless a case says otherwise.
#include <gtest/gtest.h>

#include "support.h"

namespace {

// Gives "l1\r\n" through "ln\r\n", the same form as run(1, n).
std::string lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "l" + std::to_string(i) + "\r\n";
    return text;
}

// Lines from..to as filed, with a lone form feed (an automatic mark) or form
// feed and BEL (a user mark) where the marks stand.
std::string filed(std::initializer_list<std::string> pieces) {
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    return text;
}
std::string run(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "l" + std::to_string(i) + "\r\n";
    return text;
}
const std::string autoMark = "\x0C", userMark = "\x0C\x07";

// Holds the state read at the last key wait, with the filed text and whether the editor ended.
struct Paged {
    std::string text, message, prompt;
    std::uint8_t modified = 0;
    std::uint8_t linesPerPage = 0;
    bool ended = false;
};

// end is appended to keys and defaults to " F9", so most cases file the text. An empty end leaves
// the editor at the state the keys reached.
Paged paged(const std::string& file, const std::string& keys, const std::string& end = " F9",
            std::uint16_t bottomRight = test::corner(25, 80)) {
    Paged p;
    test::EditorRunArgs setup{file, keys + end, test::optionWord(), test::corner(1, 1), bottomRight};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor) {
        // Takes 19 characters from the window's bottom row, the width of the hint and of each
        // message the tests expect.
        p.message = test::screenRow(s.ds.pc, s.windowBottom).substr(1, 19);
        // 19 characters is the length of "55 Print Lines/Page".
        p.prompt = std::string(s.pagingPrompt.data(), 19);
        p.modified = s.modifiedFlag;
        p.linesPerPage = s.linesPerPage;
    };
    const test::Run r = test::runEditor(setup);
    p.text = r.text();
    p.ended = r.result.ended;
    return p;
}

// The expected text is compared whole, marks included. bottomRight lets a case use a narrow
// window.
struct Case {
    std::string name, file, keys, text;
    std::uint16_t bottomRight = test::corner(25, 80);  // the window's lower right corner
};

TEST(Paging, AutomaticMarks) {
    for (const Case& c :
         {Case{"25 lines, 10 a page", lines(25), "Ctrl-P \"10\" Enter",
               filed({run(1, 10), autoMark, run(11, 20), autoMark, run(21, 25)})},
          {"20 lines: a mark right before END", lines(20), "Ctrl-P \"10\" Enter",
           filed({run(1, 10), autoMark, run(11, 20), autoMark})},
          {"a user mark restarts the count", lines(25), "Esc Down*3 Alt-P Ctrl-P \"10\" Enter",
           filed({run(1, 4), userMark, run(5, 14), autoMark, run(15, 24), autoMark, run(25, 25)})},
          {"no automatic mark right before a user mark", lines(25), "Esc Down*9 Alt-P Ctrl-P \"10\" Enter",
           filed({run(1, 10), userMark, run(11, 20), autoMark, run(21, 25)})},
          {"twice gives the same marks", lines(25), "Ctrl-P \"10\" Enter Ctrl-P \"10\" Enter",
           filed({run(1, 10), autoMark, run(11, 20), autoMark, run(21, 25)})},
          {"Ctrl-D removes automatic marks only", lines(25), "Esc Down*3 Alt-P Ctrl-P \"10\" Enter Ctrl-P Ctrl-D",
           filed({run(1, 4), userMark, run(5, 25)})},
          {"Esc after digits changes nothing", lines(25), "Ctrl-P \"10\" Esc", lines(25)},
          {"Ctrl-Break only leaves the prompt", lines(25), "Ctrl-P \"1\" Ctrl-Break", lines(25)},
          {"00 restores the defaults", lines(25), "Ctrl-P \"10\" Enter Ctrl-P \"00\" Enter",
           filed({run(1, 10), autoMark, run(11, 20), autoMark, run(21, 25)})},
          {"Left and Right move between the digits", lines(25), "Ctrl-P \"2\" Left Right \"1\" Left Enter",
           filed({run(1, 21), autoMark, run(22, 25)})},
          {"Ctrl-D removes marks cut in 18 columns", lines(3), "Ctrl-P \"01\" Enter Ctrl-P Ctrl-D", lines(3),
           test::corner(25, 20)}}) {
        SCOPED_TRACE(c.name);
        const Paged p = paged(c.file, c.keys, " F9", c.bottomRight);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.modified, 0);  // page marks are no change to the text
    }
}

// Mark lines whose letters Alt-S changed stay marks; form feeds typed in graphic
// mode with an "A" six bytes later stay text, and Ctrl-P never deletes their lines.
TEST(Paging, MarkLinesAreToldFromText) {
    // In each typed case the form feed takes the place of a letter, 'a' at the line's start or 'e'
    // after four Rights. The 'A' stays six bytes after it, and Ctrl-P Enter leaves the line as
    // text.
    for (const Case& c :
         {Case{"Alt-S keeps a user mark", filed({run(1, 2), userMark, run(3, 3)}), "Esc Alt-L Down*3 Alt-L Alt-S",
               filed({run(1, 2), userMark, run(3, 3)})},
          {"Alt-S keeps automatic marks", lines(4), "Ctrl-P \"02\" Enter Esc Alt-L Down*4 Alt-L Alt-S",
           filed({run(1, 2), autoMark, run(3, 4), autoMark})},
          {"Ctrl-D removes automatic marks Alt-S changed", lines(4),
           "Ctrl-P \"02\" Enter Esc Alt-L Down*4 Alt-L Alt-S Ctrl-P Ctrl-D", lines(4)},
          {"a typed form feed starting a line", "abcdefA\r\n", "Esc Alt-G 0x260C Ctrl-P Enter",
           "\x0C"
           "bcdefA\r\n",
           test::corner(25, 32)},
          {"a typed form feed inside a line", "abcdefghijA\r\n", "Esc Right*4 Alt-G 0x260C Ctrl-P Enter",
           "abcd\x0C"
           "fghijA\r\n",
           test::corner(25, 32)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paged(c.file, c.keys, " F9", c.bottomRight).text, c.text);
    }
}

TEST(Paging, ThePromptAndItsDigits) {
    EXPECT_EQ(paged(lines(5), "Ctrl-P \"3\" Enter Ctrl-P", "").prompt,
              "35 Print Lines/Page");  // one digit typed: 55 becomes 35
    // Esc after the digits discards them, so the next Ctrl-P still shows 55.
    EXPECT_EQ(paged(lines(5), "Ctrl-P \"12\" Esc Ctrl-P", "").prompt, "55 Print Lines/Page");
    // "00" stores the default of 55 lines a page.
    EXPECT_EQ(paged(lines(5), "Ctrl-P \"00\" Enter", "").linesPerPage, 55);
    // With no trailing key the run ends with the prompt still on screen, row 22 holding the prompt
    // and row 23 its key hint.
    const test::Run shown = test::runEditor({lines(5), "Ctrl-P \"4\""});
    EXPECT_EQ(shown.row(22).substr(1, 21), "45 Print Lines/Page  ");  // the digit on the screen only
    EXPECT_EQ(shown.row(23).substr(1, 19), "Enter  Esc (^d=del)");
    // Column 2 is the units digit, beside the tens digit in column 1 inside the border.
    EXPECT_EQ(shown.machine->video.cursorCol(), 2);  // on the units
    const test::Run left =
        test::runEditor({lines(5), "Esc Ctrl-P \"4\" Enter"});  // from text mode; the hint back at once
    EXPECT_EQ(left.row(22).substr(1, 20), std::string(20, ' '));
    EXPECT_EQ(left.row(23).substr(1, 19), "FNs: 1H 2I 4Q 5D 9F");
}

TEST(Paging, MarksAreNotChangesButAreProtected) {
    // A change of marks alone lets F4 end the editor without asking.
    EXPECT_TRUE(paged(lines(25), "Ctrl-P \"10\" Enter Esc Alt-P", " F4").ended);  // F4 asks nothing
    // A letter typed on a mark line is refused, and the message row shows why.
    const Paged refused = paged(lines(25), "Esc Alt-P Down \"x\"");
    EXPECT_EQ(refused.message, "Cannot alter paging");
    EXPECT_EQ(paged(lines(3), "Esc Alt-P Down F5").text, lines(3));  // F5 deletes a mark line
}

// When an automatic mark is the only line left, removing the marks leaves what
// deleting the last line leaves: one blank line, ENTER mode on, a typed letter
// on that line, and F9 files it.
TEST(Paging, RemovingTheOnlyLineLeftLeavesOneBlankLine) {
    // F5 deletes the only text line, leaving just the automatic mark. Each removal key sequence is
    // then run three ways with the same setup: as it is, then with F9 to file, then with a letter
    // typed before F9.
    for (const char* removal : {"Ctrl-P Ctrl-D", "Ctrl-P Enter"}) {
        SCOPED_TRACE(removal);
        std::uint8_t enterMode = 0;
        test::EditorRunArgs setup{"a\r\n", "Esc Ctrl-P \"01\" Enter F5 " + std::string(removal)};
        setup.beforeKey = [&](const editor::Session& s, editor::Cursor) { enterMode = s.enterMode; };
        const test::Run left = test::runEditor(setup);
        // ENTER mode is on, as after deleting the last line.
        EXPECT_EQ(enterMode, 1);
        setup.keys += " F9";
        const test::Run filed = test::runEditor(setup);
        // The filed text is one blank line, CR LF.
        EXPECT_EQ(filed.status(), 1);
        EXPECT_EQ(filed.text(), "\r\n");
        // Inserts the typed "x" in front of the trailing " F9", which is 3 characters long.
        setup.keys.insert(setup.keys.size() - 3, " \"x\"");
        EXPECT_EQ(test::runEditor(setup).text(), "x\r\n");
    }
}

TEST(Paging, NoRoomForTheMarks) {
    // With 751 lines there is no room for the marks. The text stays unchanged and the prompt keeps
    // 55, not the 10 typed.
    const Paged p = paged(lines(751), "Ctrl-P \"10\" Enter");
    EXPECT_EQ(p.message, "BUFFER is full.....");
    EXPECT_EQ(p.prompt, "55 Print Lines/Page");
    EXPECT_EQ(p.text, lines(751));
    const Paged userMark = paged(lines(752), "Esc Alt-P");  // loaded within one record of the limit
    EXPECT_EQ(userMark.message, "BUFFER is full.....");
}

TEST(Paging, MarksAreCutInNarrowWindows) {
    const test::Run r = test::runEditor({"x\r\n", "Esc Alt-P", test::optionWord(), test::corner(1, 1),
                                         test::corner(25, 20)});  // 18 columns inside the border
    // The mark line on row 3 shows only the first 18 characters of its text, the window's width
    // inside the border.
    EXPECT_EQ(r.row(3).substr(1, 18), "\x0C.... USER PAGE ..");
}

// top and bottom hold 20 characters from column 30 of rows 1 and 20, where help lines start in a
// full-width bordered window.
struct Helped {
    std::string top, bottom;  // the first and last text rows
    editor::Cursor cursor{};
    bool ended = false;
};

// A window of 20 text rows: rows 1 to 20, the command row 21.
Helped help(const std::string& keys) {
    Helped h;
    test::EditorRunArgs setup{lines(30), keys, test::optionWord(), test::corner(1, 1), test::corner(24, 80)};
    setup.beforeKey = [&](const editor::Session&, editor::Cursor c) { h.cursor = c; };
    const test::Run r = test::runEditor(setup);
    // Column 30 matches the first help column found in the centring test below.
    h.top = r.row(1).substr(30, 20);
    h.bottom = r.row(20).substr(30, 20);
    h.ended = r.result.ended;
    return h;
}

TEST(Help, ScrollingAndLeaving) {
    struct Case {
        std::string keys, top, bottom;
    };
    // Down 46 and 47 times show the same screen, so scrolling stops at the help's end. Up at the
    // top changes nothing. F4, F9 and a letter neither end the editor nor leave the help.
    for (const Case& c : {Case{"F1", "FUNCTION KEYS       ", "Alt-l  mark line(s) "},
                          {"F1 Down*46", "                    ", "^PgUp- Top of file  "},
                          {"F1 Down*47", "                    ", "^PgUp- Top of file  "},
                          {"F1 Up", "FUNCTION KEYS       ", "Alt-l  mark line(s) "},
                          {"F1 Down*2 Up", "F1  - HELP          ", "Alt-u  Unblock      "},
                          {"F1 F4 F9 \"a\"", "FUNCTION KEYS       ", "Alt-l  mark line(s) "}}) {
        SCOPED_TRACE(c.keys);
        const Helped h = help(c.keys);
        EXPECT_EQ(h.top, c.top);
        EXPECT_EQ(h.bottom, c.bottom);
        EXPECT_FALSE(h.ended);
    }
    // A run that never opens help is the reference. Opening help, scrolling, then leaving by Esc
    // or Ctrl-Break must restore the first 60 columns of all 25 rows and the cursor.
    const test::Run before = test::runEditor(
        {lines(30), "Esc Down*3 Right*2", test::optionWord(), test::corner(1, 1), test::corner(24, 80)});
    for (const char* leave : {"Esc", "Ctrl-Break"}) {
        SCOPED_TRACE(leave);
        const test::Run after = test::runEditor({lines(30), std::string("Esc Down*3 Right*2 F1 Down*5 ") + leave,
                                                 test::optionWord(), test::corner(1, 1), test::corner(24, 80)});
        for (int row = 0; row < 25; ++row)
            EXPECT_EQ(after.row(row).substr(0, 60), before.row(row).substr(0, 60)) << row;
        EXPECT_EQ(after.machine->video.cursorRow(), before.machine->video.cursorRow());
        EXPECT_EQ(after.machine->video.cursorCol(), before.machine->video.cursorCol());
        EXPECT_FALSE(after.result.ended);
    }
}

TEST(Help, LinesStartWhereTheWindowCentresThem) {
    struct Case {
        std::uint16_t topLeft, bottomRight, optionWord;
        int column;  // screen column of the first help line
    };
    // In the two full-width windows the first help line starts at column 30. Windows 23 and 20
    // columns wide start it at column 1.
    for (const Case& c : {Case{test::corner(1, 1), test::corner(25, 80), test::optionWord(), 1 + 29},
                          {test::corner(1, 1), test::corner(25, 80), test::optionWord({.noBorder = true}), 30},
                          {test::corner(1, 1), test::corner(25, 23), test::optionWord(), 1},
                          {test::corner(1, 1), test::corner(25, 20), test::optionWord(), 1}}) {
        SCOPED_TRACE(c.bottomRight);
        const test::Run r = test::runEditor({"x\r\n", "F1", c.optionWord, c.topLeft, c.bottomRight});
        // The row is 0 when bit 0 of the option word is set, as in the noBorder case, and row 1
        // otherwise.
        const int row = c.optionWord & 1 ? 0 : 1;
        EXPECT_EQ(r.row(row).substr(static_cast<std::size_t>(c.column), 13), "FUNCTION KEYS");
    }
    // In a 20-column window line 48 (21 characters) is cut at the window's edge.
    const test::Run narrow =
        test::runEditor({"x\r\n", "F1 Down*28", test::optionWord(), test::corner(1, 1), test::corner(25, 22)});
    EXPECT_EQ(narrow.row(21).substr(0, 22), "\xBA\x1A    - Right one cha\xBA");
}

}  // namespace
