// The editing session end to end: start, quitting and filing, the key table's mode classes.
#include <gtest/gtest.h>

#include "editor/screen.h"
#include "session/session.h"
#include "support.h"

namespace {

std::string lines(int n, const std::string& line = "x") {
    std::string text;
    for (int i = 0; i < n; ++i) text += line + "\r\n";
    return text;
}

TEST(Session, ScreenAfterLoading) {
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
    EXPECT_EQ(test::screenAttr(*r.machine, 22, 10), 0x70);
    EXPECT_EQ(test::screenAttr(*r.machine, 23, 1), 0x0F);
    EXPECT_EQ(test::screenAttr(*r.machine, 2, 5), 0xF0);  // the marker: reversed and blinking
    EXPECT_EQ(r.machine->video.cursorRow(), 22);
    EXPECT_EQ(r.machine->video.cursorCol(), 1);
}

TEST(Session, EmptyTextStartsInTextModeWithEnterOn) {
    for (const std::optional<std::string>& file : {std::optional<std::string>(""), std::optional<std::string>()}) {
        editor::Cursor first{};
        bool seen = false;
        test::EditorRunArgs setup{file, "F9"};
        setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
            if (seen) return;
            seen = true;
            first = c;
            EXPECT_EQ(s.commandMode, 0);
            EXPECT_EQ(s.enterMode, 1);
        };
        const test::Run r = test::runEditor(setup);
        EXPECT_EQ(first.row, 2);
        EXPECT_EQ(first.col, 5);
        EXPECT_EQ(r.text(), "\r\n");
        EXPECT_EQ(r.status(), file ? 1 : 101);
    }
}

TEST(Session, TextTooBigForTheImage) {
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
        if (c.ended) { EXPECT_EQ(r.status(), c.status); }
    }
    const test::Run declined = test::runEditor({"abc\r\n", "Esc \"x\" F4 \"n\""});
    EXPECT_EQ(declined.row(23).substr(1, 19), "FNs: 1H 2I 4Q 5D 9F");  // the hint replaced the question at once
    EXPECT_EQ(test::runEditor({"abc\r\n", "Esc \"x\" F9"}).text(), "abc x\r\n");  // typed at the left margin
}

TEST(Session, KeyTableOrderAndClasses) {
    const std::uint16_t order[] = {0x7700, 0x7500, 0x4800, 0x5000, 0x1100, 0x8400, 0x7300, 0x5200, 0x2D00, 0x1200,
                                   0x3B00, 0x3D00, 0x4000, 0x7400, 0x2200, 0x4F00, 0x4D00, 0x4B00, 0x4900, 0x4700,
                                   0x5100, 0x0E08, 0x7600, 0x5300, 0x1C0D, 0x0F00, 0x0F09, 0x4200, 0x011B, 0x4400,
                                   0x1910, 0x3200, 0x2E00, 0x2600, 0x2000, 0x3C00, 0x4100, 0x3F00, 0x1900, 0x1F00,
                                   0x1400, 0x1600, 0x1300, 0x1700, 0x1E00, 0x2400, 0x2F00};
    for (int i = 0; i < session::keyTableSize; ++i) {
        EXPECT_EQ(session::keyTable[i].keyWord, order[i]) << i;
        const session::KeyClass expected = i <= 3    ? session::KeyClass::A
                                           : i <= 26 ? session::KeyClass::B
                                           : i <= 30 ? session::KeyClass::C
                                                     : session::KeyClass::D;
        EXPECT_EQ(session::keyClassAt(i), expected) << i;
    }
}

TEST(Session, ModeCheckRefusesByClass) {
    const std::string refusal = "Not allowed here   ";
    struct Case {
        int mode;  // 0 text, 1 command, 2 TABS
        std::uint16_t key;
        bool refused;
    };
    for (const Case& c : {Case{2, 0x4800, true},
                          {2, 0x7700, true},
                          {2, 0x4200, true},
                          {2, 0x4400, true},
                          {2, 0x1910, true},
                          {2, 0x3C00, true},
                          {2, 0x4B00, false},
                          {2, 0x0F09, false},
                          {2, 0x5200, false},
                          {2, 0x1100, false},
                          {1, 0x2600, true},
                          {1, 0x3C00, true},
                          {1, 0x1E00, true},
                          {1, 0x4D00, false},
                          {1, 0x4400, false},
                          {1, 0x4800, false},
                          {0, 0x2600, false},
                          {0, 0x3C00, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.key));
        test::SessionBench bench(lines(5), 78, 23);
        editor::Session& s = bench.s;
        s.commandMode = c.mode == 1;
        s.tabsMode = c.mode == 2;
        s.messageHold = 0;
        const editor::Cursor start = c.mode ? editor::Cursor{s.commandRow, 10} : editor::Cursor{2, 10};
        editor::locateCursor(s, start);
        session::dispatchKey(s, start, c.key);
        EXPECT_EQ(test::screenRow(*bench.machine, s.windowBottom).substr(0, 19) == refusal, c.refused);
    }
}

TEST(Session, ClassAKeysLeaveCommandModeFromTheCommandRow) {
    editor::Cursor last{};
    int line = 0;
    test::EditorRunArgs setup{lines(40), "Right*3 Up"};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        last = c;
        line = (s.lineStart - s.textBase) / s.lineWidth;
        EXPECT_EQ(s.commandMode, c.row == s.commandRow ? 1 : 0);
    };
    test::runEditor(setup);
    EXPECT_EQ(last.row, 21);  // the last text row
    EXPECT_EQ(last.col, 5);   // the command-row column 4, clamped into the margins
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
    for (const Case& c : {Case{test::optionWord(), 60422}, {test::optionWord({.noBorder = true}), 60420}}) {
        SCOPED_TRACE(c.commandLineOffset);
        std::string file("Hi\r\n", 4);
        file.resize(60455, 'q');
        file[4] = '\0';
        file[c.commandLineOffset] = '\x0C';
        const test::Run r = test::runEditor({file, "F9", c.optionWord});
        EXPECT_EQ(r.status(), 1);
        EXPECT_EQ(r.text(), "Hi\r\n");
    }
}

// A pair of observers passes every call on to both, in order: the one that
// may put a kept session back too.
TEST(Session, AnObserverPairTellsBoth) {
    struct Calls : session::SessionObserver {
        std::string& log;
        char name;
        Calls(std::string& l, char n) : log(l), name(n) {}
        void beforeKey(const editor::Session&, editor::Cursor) override { log += name; }
        void mayResume(editor::Session&, editor::Cursor&) override { log += static_cast<char>(name - 'a' + 'A'); }
    };
    std::string log;
    Calls first(log, 'a'), second(log, 'b');
    session::ObserverPair pair(first, second);
    pc::Pc machine;
    console::Console screen(machine);
    editor::Session s(pc::DataSegment(machine, pc::programDataSegment), screen,
                      {1, 1, 23, 78, 0x07, 0, 0x1000, 0, false});
    editor::Cursor cursor{1, 1};
    pair.mayResume(s, cursor);
    pair.beforeKey(s, cursor);
    EXPECT_EQ(log, "ABab");
}

}  // namespace
