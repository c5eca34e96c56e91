// The editing session end to end: start, quitting and filing, the key table's mode classes.
#include <gtest/gtest.h>

#include "console/key_words.h"
#include "editor/screen.h"
#include "key_loop/key_loop.h"
#include "support.h"

namespace {

namespace k = console::keys;

// Builds n lines, each ended by CR LF, of "x" unless another line is given.
std::string lines(int n, const std::string& line = "x") {
    std::string text;
    for (int i = 0; i < n; ++i) text += line + "\r\n";
    return text;
}

TEST(Session, ScreenAfterLoading) {
    // No keys are given, so the run stops at the first key wait with the session still open.
    const test::Run r = test::runEditor({"Hello\r\nWorld\r\n", ""});
    EXPECT_FALSE(r.result.ended);
    EXPECT_EQ(r.row(0), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(r.row(1).substr(0, 20), "\xBA\xC3\xC4\xC4\xC4\xC4\xC4 START \xC4\xC4\xC4\xC4\xC4\xB4");
    EXPECT_EQ(r.row(2).substr(0, 6), "\xBAHello");
    EXPECT_EQ(r.row(3).substr(0, 6), "\xBAWorld");
    EXPECT_EQ(r.row(4).substr(0, 20), "\xBA\xC3\xC4\xC4\xC4\xC4\xC4\xC4 END \xC4\xC4\xC4\xC4\xC4\xC4\xB4");
    EXPECT_EQ(r.row(5), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(r.row(22).substr(60), std::string(15, ' ') + "1  5\xBA");  // line 1, column 5 of the waiting text cursor
    EXPECT_EQ(r.row(23).substr(0, 21),
              "\xBA"
              "FNs: 1H 2I 4Q 5D 9F ");
    // Attributes are checked as raw values at a status-row cell, a hint-row cell and the marker
    // cell.
    EXPECT_EQ(test::screenAttr(*r.machine, 22, 10), 0x70);
    EXPECT_EQ(test::screenAttr(*r.machine, 23, 1), 0x0F);
    EXPECT_EQ(test::screenAttr(*r.machine, 2, 5), 0xF0);  // the marker: reversed and blinking
    // The hardware cursor rests at row 22, column 1, while the text position 1 5 is shown only by
    // the marked cell at row 2, column 5.
    EXPECT_EQ(r.machine->video.cursorRow(), 22);
    EXPECT_EQ(r.machine->video.cursorCol(), 1);
}

TEST(Session, EmptyTextStartsInTextModeWithEnterOn) {
    // Covers both an empty file and no file at all.
    for (const std::optional<std::string>& file : {std::optional<std::string>(""), std::optional<std::string>()}) {
        editor::Cursor first{};
        bool seen = false;
        test::EditorRunArgs setup{file, "F9"};
        setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
            // Records only the first key wait, before F9 acts.
            if (seen) return;
            seen = true;
            first = c;
            EXPECT_EQ(s.commandMode, 0);
            EXPECT_EQ(s.enterMode, 1);
        };
        const test::Run r = test::runEditor(setup);
        EXPECT_EQ(first.row, 2);
        EXPECT_EQ(first.col, 5);
        // Filing an empty text writes one empty line.
        EXPECT_EQ(r.text(), "\r\n");
        // The same keys end with status 1 for an empty file and 101 with no file.
        EXPECT_EQ(r.status(), file ? 1 : 101);
    }
}

TEST(Session, TextTooBigForTheImage) {
    // 753 lines does not fit, and the run ends with status 7, a result length of 0xFFF9 and no
    // text; one line fewer loads, and F4 quits with status 0.
    const test::Run big = test::runEditor({lines(753), "F9"});
    EXPECT_EQ(big.status(), 7);
    EXPECT_EQ(big.result.result->length, 0xFFF9);
    EXPECT_TRUE(big.result.text.empty());
    EXPECT_EQ(test::runEditor({lines(752), "F4"}).status(), 0);
}

TEST(Session, QuittingAsksOnlyAfterAChange) {
    struct Case {
        std::string keys;
        bool ended;
        std::uint16_t status;
    };
    // Esc then "x" types a change, so F4 asks. "n" declines and keeps the session. "Y", Alt-Y, or
    // Esc and a second F4 then "y" end it. Ctrl-Break ends without asking. Text typed on the
    // command line is no change, so F4 ends at once. F9 files with status 1.
    for (const Case& c : {Case{"F4", true, 0},
                          {"Esc \"x\" F4 \"n\"", false, 0},
                          {"Esc \"x\" F4 \"Y\"", true, 0},
                          {"Esc \"x\" F4 Alt-Y", true, 0},
                          {"Esc \"x\" F4 Esc F4 \"y\"", true, 0},
                          {"Esc \"x\" Ctrl-Break", true, 0},
                          {"\"typed on the command line\" F4", true, 0},
                          {"Esc \"x\" F9", true, 1}}) {
        SCOPED_TRACE(c.keys);
        const test::Run r = test::runEditor({"abc\r\n", c.keys});
        EXPECT_EQ(r.result.ended, c.ended);
        // The status is only defined for a session that ended.
        if (c.ended) { EXPECT_EQ(r.status(), c.status); }
    }
    const test::Run declined = test::runEditor({"abc\r\n", "Esc \"x\" F4 \"n\""});
    EXPECT_EQ(declined.row(23).substr(1, 19), "FNs: 1H 2I 4Q 5D 9F");  // the hint replaced the question at once
    EXPECT_EQ(test::runEditor({"abc\r\n", "Esc \"x\" F9"}).text(), "abc x\r\n");  // typed at the left margin
}

TEST(Session, KeyTableOrderAndClasses) {
    // The table's 47 key words in order: entries 0-3 (Ctrl-Home to Down) are class A, 4-26 (Alt-W
    // to Tab) class B, 27-30 (F8, Esc, F10, Ctrl-P) class C, and the rest class D.
    const std::uint16_t order[] = {
        k::ctrlHome, k::ctrlEnd,  k::up,       k::down,     k::alt('w'), k::ctrlPgUp,  k::ctrlLeft,  k::ins,
        k::alt('x'), k::alt('e'), k::f1,       k::f3,       k::f6,       k::ctrlRight, k::alt('g'),  k::end,
        k::right,    k::left,     k::pgUp,     k::home,     k::pgDn,     k::backspace, k::ctrlPgDn,  k::del,
        k::enter,    k::shiftTab, k::tab,      k::f8,       k::esc,      k::f10,       k::ctrl('p'), k::alt('m'),
        k::alt('c'), k::alt('l'), k::alt('d'), k::f2,       k::f7,       k::f5,        k::alt('p'),  k::alt('s'),
        k::alt('t'), k::alt('u'), k::alt('r'), k::alt('i'), k::alt('a'), k::alt('j'),  k::alt('v')};
    for (int i = 0; i < key_loop::keyTableSize; ++i) {
        EXPECT_EQ(key_loop::keyTable[i].keyWord, order[i]) << i;
        const key_loop::KeyClass expected = i <= 3    ? key_loop::KeyClass::A
                                            : i <= 26 ? key_loop::KeyClass::B
                                            : i <= 30 ? key_loop::KeyClass::C
                                                      : key_loop::KeyClass::D;
        EXPECT_EQ(key_loop::keyClassAt(i), expected) << i;
    }
}

TEST(Session, ModeCheckRefusesByClass) {
    const std::string refusal = "Not allowed here   ";
    struct Case {
        int mode;  // 0 text, 1 command, 2 TABS
        std::uint16_t key;
        bool refused;
    };
    // Read against the table's classes: TABS mode refuses classes A, C and D (Up, Ctrl-Home, F8,
    // F10, Ctrl-P, F2) and lets class B through (Left, Tab, Ins, Alt-W). Command mode refuses only
    // class D (Alt-L, F2, Alt-A). Text mode refuses neither of the class D keys tried.
    for (const Case& c : {Case{2, k::up, true},
                          {2, k::ctrlHome, true},
                          {2, k::f8, true},
                          {2, k::f10, true},
                          {2, k::ctrl('p'), true},
                          {2, k::f2, true},
                          {2, k::left, false},
                          {2, k::tab, false},
                          {2, k::ins, false},
                          {2, k::alt('w'), false},
                          {1, k::alt('l'), true},
                          {1, k::f2, true},
                          {1, k::alt('a'), true},
                          {1, k::right, false},
                          {1, k::f10, false},
                          {1, k::up, false},
                          {0, k::alt('l'), false},
                          {0, k::f2, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.key));
        test::SessionBench bench(lines(5), 78, 23);
        editor::Session& s = bench.s;
        s.commandMode = c.mode == 1;
        s.tabsMode = c.mode == 2;
        s.messageHold = 0;
        // Command and TABS modes start on the command row; text mode starts on text row 2. Both
        // start at column 10.
        const editor::Cursor start = c.mode ? editor::Cursor{s.commandRow, 10} : editor::Cursor{2, 10};
        editor::locateCursor(s, start);
        key_loop::dispatchKey(s, start, c.key);
        // A refusal shows as the message at the start of the window's bottom row.
        EXPECT_EQ(test::screenRow(*bench.machine, s.windowBottom).substr(0, 19) == refusal, c.refused);
    }
}

TEST(Session, ClassAKeysLeaveCommandModeFromTheCommandRow) {
    editor::Cursor last{};
    int line = 0;
    // Right three times moves along the command row from column 1 to 4; Up is class A and leaves
    // it.
    test::EditorRunArgs setup{lines(40), "Right*3 Up"};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        last = c;
        // The line index comes from the current line's offset into the text divided by the line
        // width, since each line occupies lineWidth bytes.
        line = (s.lineStart - s.textBase) / s.lineWidth;
        // At every key wait the command mode holds exactly when the cursor is on the command row.
        EXPECT_EQ(s.commandMode, c.row == s.commandRow ? 1 : 0);
    };
    test::runEditor(setup);
    EXPECT_EQ(last.row, 21);  // the last text row
    EXPECT_EQ(last.col, 5);   // the command-row column 4, clamped into the margins
    // Row 21 shows line index 20, the 21st line of 40.
    EXPECT_EQ(line, 20);
    setup.keys = "Down";
    test::runEditor(setup);
    EXPECT_EQ(last.row, 21);
    EXPECT_EQ(line, 21);  // the text scrolled up one line
}

TEST(Session, TypingFilter) {
    struct Case {
        std::string keys;
        std::string text;
    };
    // Esc Home puts the cursor on the "a" and overtyping replaces it. A bare Ctrl-A and a bare
    // 0xE9 are dropped, and the later "b" lands in its place. After Alt-G, Ctrl-A and 0xE9 are
    // typed as bytes, as is 0x7F from Ctrl-Backspace. Alt-Z with 0x8500 changes nothing.
    for (const Case& c : {Case{"Ctrl-A \"b\"", "    bbc\r\n"},
                          {"Alt-G Ctrl-A",
                           "    \x01"
                           "bc\r\n"},
                          {"Ctrl-Backspace",
                           "    \x7F"
                           "bc\r\n"},
                          {"\"\\xE9\"", "    abc\r\n"},
                          {"Alt-G \"\\xE9\"",
                           "    \xE9"
                           "bc\r\n"},
                          {"Alt-Z 0x8500", "    abc\r\n"}}) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(test::runEditor({"    abc\r\n", "Esc Home " + c.keys + " F9"}).text(), c.text);
    }
}

}  // namespace

namespace {

// Bytes after the text's NUL never reach the command line: a file whose byte
// lands on the command-line record's first position loads like any other.
TEST(Session, BytesAfterTheNulNeverReachTheCommandLine) {
    struct Case {
        std::uint16_t optionWord;
        std::size_t commandLineOffset;  // scratchBase + 1 - textBase for the window
    };
    // The two option words move the command-line record by 2 bytes, 60422 with the border and
    // 60420 without it.
    for (const Case& c : {Case{test::optionWord(), 60422}, {test::optionWord({.noBorder = true}), 60420}}) {
        SCOPED_TRACE(c.commandLineOffset);
        // The file is "Hi\r\n" padded with 'q' to 60455 bytes; the NUL at offset 4 ends the text,
        // and a 0x0C goes exactly where the command line would start.
        std::string file("Hi\r\n", 4);
        file.resize(60455, 'q');
        file[4] = '\0';
        file[c.commandLineOffset] = '\x0C';
        const test::Run r = test::runEditor({file, "F9", c.optionWord});
        EXPECT_EQ(r.status(), 1);
        // Filing gives back only the text before the NUL.
        EXPECT_EQ(r.text(), "Hi\r\n");
    }
}

// A pair of observers passes every call on to both, in order: the one that
// may put a kept session back too.
TEST(Session, AnObserverPairTellsBoth) {
    struct Calls : key_loop::SessionObserver {
        std::string& log;
        char name;
        Calls(std::string& l, char n) : log(l), name(n) {}
        // beforeKey logs the observer's lowercase name, and mayResume logs it in upper case.
        void beforeKey(const editor::Session&, editor::Cursor) override { log += name; }
        void mayResume(editor::Session&, editor::Cursor&) override { log += static_cast<char>(name - 'a' + 'A'); }
    };
    std::string log;
    Calls first(log, 'a'), second(log, 'b');
    key_loop::ObserverPair pair(first, second);
    pc::Pc machine;
    console::Console screen(machine);
    editor::Session s(pc::DataSegment(machine, pc::programDataSegment), screen,
                      {1, 1, 23, 78, 0x07, 0, 0x1000, 0, false});
    editor::Cursor cursor{1, 1};
    pair.mayResume(s, cursor);
    pair.beforeKey(s, cursor);
    // Each call reaches the first observer and then the second: "AB" for mayResume, then "ab" for
    // beforeKey.
    EXPECT_EQ(log, "ABab");
}

}  // namespace
