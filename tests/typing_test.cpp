// Typing in overwrite and insert mode, word wrap, Backspace, Del, Enter and the toggles
// (a bordered 80 x 25 screen: margins at window columns 4 and 74, the margin zone 75 to 77).
#include <gtest/gtest.h>

#include <sstream>

#include "support.h"

namespace {

const std::string pad = "    ";  // the columns left of the left margin

std::string a(int n, char c = 'a') { return std::string(static_cast<std::size_t>(n), c); }

struct Typed : test::KeyWait {  // before F9
    std::string text;           // filed back
};

// Types the keys in text mode, then files the text.
Typed typed(const std::string& file, const std::string& keys, std::uint16_t optionWord = test::optionWord()) {
    Typed t;
    test::EditorRunArgs setup{file, "Esc " + keys + " F9", optionWord};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        static_cast<test::KeyWait&>(t) = test::keyWaitOf(s, c);
    };
    t.text = test::runEditor(setup).text();
    return t;
}

const std::string hint = "FNs: 1H 2I 4Q 5D 9F";

struct Case {
    std::string name, file, keys;
    std::uint16_t optionWord;
    std::string text, message;  // filed back, and the message row before F9
};

void expectTyped(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Typed t = typed(c.file, c.keys, c.optionWord);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.modified, 1);
    }
}

TEST(Typing, OverwriteAcrossTheRightMargin) {
    expectTyped({
        {"wrap off goes on on the next line", "\r\n\r\n", "\"" + a(71) + "bc\"", test::optionWord(),
         pad + a(71) + "\r\n" + pad + "bc\r\n", hint},
        {"wrap off on the last line", "\r\n", "\"" + a(71) + "b\"", test::optionWord(), pad + a(70) + "b\r\n",
         "At END-of-FILE !!!!"},
        {"a blank past the margin opens a line", "\r\n", "\"" + a(71) + " z\"", test::optionWord({.flow = 2}),
         pad + a(71) + "\r\n" + pad + "z\r\n", hint},
        {"the word at the margin is carried", "\r\n", "\"" + a(66) + " bbbbc\"", test::optionWord({.flow = 2}),
         pad + a(66) + "\r\n" + pad + "bbbbc\r\n", hint},
        {"a blank at the margin carries nothing", "\r\n", "\"" + a(70) + " x\"", test::optionWord({.flow = 2}),
         pad + a(70) + "\r\n" + pad + "x\r\n", hint},
        {"a word wider than the margins stays", "\r\n", "\"" + a(71) + "b\"", test::optionWord({.flow = 2}),
         pad + a(71) + "\r\n" + pad + "b\r\n", hint},
    });
}

TEST(Typing, InsertModeRoomAndWrap) {
    const std::string marginZoneLine = pad + "abc" + a(68, ' ') + "Z\r\n";
    const std::string fullLine = pad + a(60) + " " + a(10, 'b') + "\r\n";
    expectTyped({
        {"insert shifts the line", pad + "abc\r\n", "Ins \"xy\"", test::optionWord(), pad + "xyabc\r\n", hint},
        {"margin zone text leaves no room", marginZoneLine, "Ins \"x\"", test::optionWord(), marginZoneLine,
         "Line already full  "},
        {"wrap carries the margin zone alone", marginZoneLine, "Ins \"x\"", test::optionWord({.flow = 2}),
         pad + "xabc\r\n" + pad + "Z\r\n", hint},
        {"cursor before the last word", fullLine, "Ins \"x\"", test::optionWord({.flow = 2}),
         pad + "x" + a(60) + "\r\n" + pad + a(10, 'b') + "\r\n", hint},
        {"cursor inside the last word", fullLine, "Ins Ctrl-Right Right*2 \"x\"", test::optionWord({.flow = 2}),
         pad + a(60) + "\r\n" + pad + "bbx" + a(8, 'b') + "\r\n", hint},
        {"a word filling the margins", pad + a(71) + "\r\n", "Ins \"x\"", test::optionWord({.flow = 2}),
         pad + a(71) + "\r\n", "Line already full  "},
    });
}

TEST(Typing, DeletingNeverJoinsLines) {
    struct Case {
        std::string keys, text;
    };
    for (const Case& c : {Case{"Backspace", pad + "abc\r\n" + pad + "def\r\n"},
                          {"Right Backspace", pad + "bc\r\n" + pad + "def\r\n"},
                          {"Del", pad + "bc\r\n" + pad + "def\r\n"},
                          {"End Del Del", pad + "abc\r\n" + pad + "def\r\n"},
                          {"End Left Del", pad + "ab\r\n" + pad + "def\r\n"},
                          {"Home Left Del", pad + "abc\r\n" + pad + "def\r\n"}}) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(typed(pad + "abc\r\n" + pad + "def\r\n", c.keys).text, c.text);
    }
}

TEST(Typing, EnterFollowsTheEnterToggle) {
    const std::string text = pad + "ab\r\n" + pad + "cd\r\n";
    EXPECT_EQ(typed(text, "Right Enter \"x\"").text, pad + "ab\r\n" + pad + "xd\r\n");
    EXPECT_EQ(typed(text, "Right Alt-X Enter \"x\"").text, pad + "ab\r\n" + pad + "x\r\n" + pad + "cd\r\n");
    EXPECT_EQ(typed(pad + "ab\r\n", "Enter \"x\"").text, pad + "xb\r\n");  // stays on the last line
}

TEST(Typing, CommandRowNeverCountsAsAChangeAndNeverWraps) {
    test::EditorRunArgs setup{"x\r\n", "Ins \"" + a(78, 'c') + "\" Right F4", test::optionWord({.flow = 2})};
    editor::Cursor last{};
    setup.beforeKey = [&](const editor::Session&, editor::Cursor c) { last = c; };
    const test::Run r = test::runEditor(setup);
    EXPECT_TRUE(r.result.ended);  // F4 asked nothing
    EXPECT_EQ(r.status(), 0);
    EXPECT_EQ(last.row, 22);
    EXPECT_EQ(last.col, 2);  // Right from the last column went back to the left end
}

TEST(Typing, PageMarkLinesRefuseEdits) {
    for (const char* keys : {"\"x\"", "Del", "Backspace", "F6", "Alt-E", "F7"}) {
        SCOPED_TRACE(keys);
        const Typed t = typed("a\r\n\x0C\x07\r\nb\r\n", std::string("Down ") + keys);
        EXPECT_EQ(t.text, "a\r\n\x0C\x07\r\nb\r\n");
        EXPECT_EQ(t.message, "Cannot alter paging");
        EXPECT_EQ(t.modified, 0);
    }
}

TEST(Typing, TogglesShowInTheStatus) {
    const test::Run r = test::runEditor({"x\r\n", "Esc Alt-G Alt-W Alt-X Ins"});
    EXPECT_EQ(r.row(22).substr(67, 4), "GXWI");
    EXPECT_EQ(r.machine->video.cursorShape(), 0x0307);
    const test::Run off = test::runEditor({"x\r\n", "Esc Alt-G Alt-W F3 Ins Ins Alt-G Alt-W"});
    EXPECT_EQ(off.row(22).substr(67, 4), " X  ");
    EXPECT_EQ(off.machine->video.cursorShape(), 0x0607);
}

TEST(Typing, InsertOffRemovesTheFullLineBlink) {
    const std::string full = pad + a(71) + "\r\n";
    const test::Run blinking = test::runEditor({full, "Esc Ins \"x\""});
    EXPECT_EQ(test::screenAttr(*blinking.machine, 2, 75), 0x87);
    const test::Run restored = test::runEditor({full, "Esc Ins \"x\" Ins"});
    EXPECT_EQ(test::screenAttr(*restored.machine, 2, 75), 0x07);
}

TEST(Typing, ScreenWorkPerKeystroke) {
    auto waits = [](const std::string& file, const std::string& keys, std::uint16_t optionWord = test::optionWord()) {
        return test::runEditor({file, "Esc " + keys, optionWord}).machine->stats;
    };
    const std::string text = pad + "abc\r\n" + pad + "def\r\n";
    const pc::Stats base = waits(text, "");
    const pc::Stats overwrite = waits(text, "\"x\"");
    EXPECT_EQ(overwrite.retraceWaits, base.retraceWaits);  // one BIOS cell, no row repaint
    EXPECT_EQ(overwrite.scrolls, base.scrolls);
    const pc::Stats insert = waits(text, "Ins \"x\"");
    EXPECT_EQ(insert.retraceWaits - base.retraceWaits, 78u);
    const std::string margin = pad + a(66) + " bbbb\r\n";
    const pc::Stats before = waits(margin, "End Right", test::optionWord({.flow = 2}));
    const pc::Stats wrapped = waits(margin, "End Right \"c\"", test::optionWord({.flow = 2}));
    EXPECT_EQ(wrapped.retraceWaits - before.retraceWaits, 2u * 78u);
    EXPECT_EQ(wrapped.scrolls - before.scrolls, 1u);
}

}  // namespace

namespace {

// Words typed with wrap on land as a greedy fill of the 71 columns between the margins.
TEST(Typing, ParagraphTypedWithWrapIsFiledWrappedAtTheMargin) {
    std::string paragraph;
    for (int i = 0; paragraph.size() < 400; ++i)
        paragraph += std::string(1 + i * 7 % 9, static_cast<char>('a' + i % 26)) + " ";
    paragraph.pop_back();
    std::string expected, line;
    std::stringstream words(paragraph);
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > 71) {
            expected += pad + line + "\r\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    expected += pad + line + "\r\n";
    EXPECT_EQ(typed("\r\n", "\"" + paragraph + "\"", test::optionWord({.flow = 2})).text, expected);
}

// With no usable R on the ruler the right margin is the window's last column, and
// wrap lets the cursor stand one column outside the window, past the record's end.
TEST(Typing, CursorPastTheRecordEndStandsOnItsLastPosition) {
    const std::string line = "abc" + std::string(69, 'd') + "\r\n";  // 72 columns: the window is 72 wide
    auto typedIn72 = [&](const std::string& keys) {
        test::EditorRunArgs setup{line + "next\r\n", "Esc " + keys + " F9", test::optionWord({.flow = 2}),
                                  test::corner(1, 1), test::corner(25, 74)};
        return test::runEditor(setup).text();
    };
    EXPECT_EQ(typedIn72("End Right Alt-W \"x\""), "abc" + std::string(68, 'd') + "x\r\nnext\r\n");
    EXPECT_EQ(typedIn72("End Right Del"), "abc" + std::string(68, 'd') + "\r\nnext\r\n");
    EXPECT_EQ(typedIn72("End Right Backspace"), "abc" + std::string(68, 'd') + "\r\nnext\r\n");
}

}  // namespace

namespace {

// Once "Line already full  " lets go of its cell, the cell shows the text's own
// byte in the row's colours: after Ins off, in text or command mode, and after
// the command-mode marker has come and gone on it.
TEST(Typing, FullLineFlagGivesBackTheTextsOwnCell) {
    const std::string zoneLine = pad + "abc" + a(68, ' ') + "z\r\n";  // a blank at the right margin, z beyond it
    struct Case {
        std::string keys;
        std::uint8_t attr;
    };
    for (const Case& c :
         {Case{"Ins", 0x07}, {"Esc Ins", 0x07}, {"Ctrl-Right Esc", 0xF0}, {"Ctrl-Right Esc Esc", 0x07}}) {
        SCOPED_TRACE(c.keys);
        const test::Run r = test::runEditor({zoneLine, "Esc Ins \"x\" " + c.keys});
        EXPECT_EQ(r.row(2)[75], ' ');
        EXPECT_EQ(test::screenAttr(*r.machine, 2, 75), c.attr);
    }
}

}  // namespace
