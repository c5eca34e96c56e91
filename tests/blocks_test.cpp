// Line blocks and their transforms, on a bordered 80 x 25 screen (margins 4
// and 74) and, where the margins should be the window's edges, a 30-column window.
#include <gtest/gtest.h>

#include "support.h"

namespace {

struct Outcome : test::KeyWait {  // before F9
    std::string text;             // filed back
};

Outcome run(const std::string& file, const std::string& keys, bool narrow = false) {
    Outcome o;
    test::EditorRunArgs setup{file, "Esc " + keys + " F9", test::optionWord(), test::corner(1, 1),
                              narrow ? test::corner(25, 32) : test::corner(25, 80)};
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
        static_cast<test::KeyWait&>(o) = test::keyWaitOf(s, c);
    };
    o.text = test::runEditor(setup).text();
    return o;
}

std::string lines(std::initializer_list<int> numbers) {
    std::string text;
    for (int n : numbers) text += "l" + std::to_string(n) + "\r\n";
    return text;
}

const std::string ten = lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
const std::string hint = "FNs: 1H 2I 4Q 5D 9F";

TEST(Blocks, MarkingUnmarkingAndRefusals) {
    struct Case {
        std::string name, keys;
        int first, last;
        std::string message;
    };
    for (const Case& c : {Case{"downwards", "Down*2 Alt-L Down*3 Alt-L", 3, 6, hint},
                          {"upwards", "Down*9 Alt-L Up*6 Alt-L", 4, 10, hint},
                          {"twice on one line", "Alt-L Alt-L", 1, 1, hint},
                          {"a third press", "Alt-L Down Alt-L Down Alt-L", 1, 2, "Old block still set"},
                          {"unblock", "Alt-L Down Alt-L Alt-U", 0, 0, hint},
                          {"unblock without a block", "Alt-U", 0, 0, hint}}) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(ten, c.keys);
        EXPECT_EQ(o.blockFirst, c.first);
        EXPECT_EQ(o.blockLast, c.last);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.text, ten);
    }
    for (const char* key : {"Alt-C", "Alt-M", "Alt-D", "Alt-R", "Alt-J", "Alt-V", "Alt-S", "Alt-T"}) {
        SCOPED_TRACE(key);
        const Outcome o = run(ten, key);
        EXPECT_EQ(o.message, "No block defined   ");
        EXPECT_EQ(o.modified, 0);
    }
}

TEST(Blocks, CopyMoveAndDelete) {
    const std::string block = "Down*2 Alt-L Down*2 Alt-L ";  // lines 3 to 5; the cursor on line 5
    struct Case {
        std::string name, keys, text, message;
        int first, last;
    };
    for (const Case& c :
         {Case{"copy directly above", block + "Up*3 Alt-C", lines({1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 9, 10}), hint, 6,
               8},
          {"copy at the last line", block + "Alt-C", lines({1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 9, 10}), hint, 3, 5},
          {"copy after", block + "Down*3 Alt-C", lines({1, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 9, 10}), hint, 3, 5},
          {"copy inside", block + "Up Alt-C", ten, "bad TARGET location", 3, 5},
          {"move inside", block + "Up*2 Alt-M", ten, "bad TARGET location", 3, 5},
          {"move up", block + "Up*4 Alt-M", lines({1, 3, 4, 5, 2, 6, 7, 8, 9, 10}), hint, 0, 0},
          {"move down", block + "Down*3 Alt-M", lines({1, 2, 6, 7, 8, 3, 4, 5, 9, 10}), hint, 0, 0},
          {"move a one-line block onto itself", "Down*2 Alt-L Alt-M", ten, hint, 0, 0},
          {"delete", block + "Alt-D", lines({1, 2, 6, 7, 8, 9, 10}), hint, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(ten, c.keys);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.blockFirst, c.first);
        EXPECT_EQ(o.blockLast, c.last);
        EXPECT_EQ(o.modified, c.message == hint ? 1 : 0);
    }
    const Outcome all = run(ten, "Alt-L Ctrl-PgDn Alt-L Alt-D");
    EXPECT_EQ(all.text, "\r\n");
    EXPECT_EQ(all.enterMode, 1);
    EXPECT_EQ(all.row, 2);
    EXPECT_EQ(all.col, 1);
}

TEST(Blocks, DeletingAboveAScrolledWindowKeepsItsLines) {
    const std::string text = test::numberedLines(60, "");
    test::EditorRunArgs setup{text, "Esc Alt-L Down*4 Alt-L PgDn Alt-D"};  // lines 1 to 5; the window from line 20
    int topLine = -1;
    setup.beforeKey = [&](const editor::Session& s, editor::Cursor) {
        topLine = (s.screenTop - s.textBase) / s.lineWidth;
    };
    const test::Run r = test::runEditor(setup);
    EXPECT_EQ(topLine, 15);
    EXPECT_EQ(r.row(1).substr(1, 10), "    line20");  // the same line stays on the top row
}

TEST(Blocks, Reformat) {
    struct Case {
        std::string name, file, keys, text, message;
    };
    for (const Case& c :
         {Case{"two paragraphs become one", "aa bb\r\n\r\ncc   dd\r\n", "Alt-L Down*2 Alt-L Alt-R",
               "    aa bb cc dd\r\n", hint},
          {"indentation goes", "      aa\r\n   bb\r\n", "Alt-L Down Alt-L Alt-R", "    aa bb\r\n", hint},
          {"words wrap at the right margin", "a\r\n" + std::string(60, 'x') + " yyyyyyyyyyyy zz\r\n",
           "Alt-L Down Alt-L Alt-R", "    a " + std::string(60, 'x') + "\r\n    yyyyyyyyyyyy zz\r\n", hint},
          {"a page-mark line refuses", "a\r\n\x0C\x07\r\nb\r\n", "Alt-L Down*3 Alt-L Alt-R", "a\r\n\x0C\x07\r\nb\r\n",
           "Cannot alter paging"}}) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.file, c.keys);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.blockFirst, c.message == hint ? 0 : 1);
    }
}

// A block larger than the room between the text's end and the scratch area:
// the text comes back exactly, unmarked, counted as changed.
TEST(Blocks, ReformatWithoutRoomPutsTheTextBack) {
    std::string words;
    for (int i = 0; i < 12; ++i) words += (i ? " " : "") + std::string(5, 'w');  // 71 columns: the margins' width
    std::string text;
    for (int i = 0; i < 751; ++i) text += "    " + words + "\r\n";
    const Outcome o = run(text, "Alt-L Down*29 Alt-L Alt-R");  // 30 lines, as many after the reformat
    EXPECT_TRUE(o.text == text);
    EXPECT_EQ(o.message, "Try smaller block  ");
    EXPECT_EQ(o.blockFirst, 0);
    EXPECT_EQ(o.modified, 1);
}

// The estimate counts a tab in the block as one column; the tab jumps further,
// and the flowed block with the text after it would pass the text's limit: the
// text comes back as it was, with "Try smaller block  ".
TEST(Blocks, AReformatGrownPastTheLimitByATabPutsTheTextBack) {
    std::string file;
    for (int i = 0; i < 734; ++i)
        file += "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd\r\n";
    for (const char* reformat : {"Alt-R", "Alt-V"}) {
        SCOPED_TRACE(reformat);
        std::string message;
        const std::string keys =
            "Esc Alt-L F8 Space*5 Enter Alt-G \"\\x09\" ";  // no left margin; a tab typed in line 1
        test::EditorRunArgs setup{file, keys + reformat + " F9", test::optionWord({.colour = 0x34, .noBorder = true}),
                                  test::corner(3, 1), test::corner(12, 80)};
        setup.beforeKey = [&](const editor::Session& s, editor::Cursor) {
            message = test::screenRow(s.ds.pc, s.windowBottom).substr(0, 19);
        };
        const std::string text = test::runEditor(setup).text();
        EXPECT_EQ(message, "Try smaller block  ");
        EXPECT_TRUE(text == test::runEditor({file, keys + "F9", test::optionWord({.colour = 0x34, .noBorder = true}),
                                             test::corner(3, 1), test::corner(12, 80)})
                                .text());
    }
}

// A text loaded close to the buffer's limit ends above it; a block of it
// that does not grow is flowed all the same (the windows and texts random
// sessions found refused).
TEST(Blocks, AReformatThatDoesNotGrowPassesNearTheLimit) {
    struct Case {
        int lines;
        std::uint16_t optionWord, topLeft, bottomRight;
    };
    const Case cases[] = {{734, 0x0701, test::corner(3, 1), test::corner(12, 80)},
                          {752, 0x0700, test::corner(20, 1), test::corner(25, 80)},
                          {1626, 0x0700, test::corner(10, 41), test::corner(22, 77)}};
    for (const Case& c : cases)
        for (const char* reformat : {"Alt-R", "Alt-J", "Alt-V"}) {
            SCOPED_TRACE(std::to_string(c.lines) + " " + reformat);
            std::string file;
            for (int i = 0; i < c.lines; ++i) file += "a\r\n";
            std::string message;
            test::EditorRunArgs setup{file, std::string("Esc Alt-L ") + reformat + " F9", c.optionWord, c.topLeft,
                                      c.bottomRight};
            setup.beforeKey = [&](const editor::Session& s, editor::Cursor) {
                message = test::screenRow(s.ds.pc, s.windowBottom).substr(static_cast<std::size_t>(s.windowLeft), 19);
            };
            test::runEditor(setup);
            EXPECT_NE(message, "Try smaller block  ");
        }
}

TEST(Blocks, AfterAReformatNearTheEndTheWindowShowsTheEnd) {
    const Outcome o = run(test::numberedLines(40, " a b"), "Ctrl-PgDn Alt-L Up Alt-L Alt-R");
    EXPECT_EQ(o.row, 20);  // the last text line, END on the last text row
    EXPECT_EQ(o.col, 5);
}

TEST(Blocks, JustifyAndCentre) {
    const std::string four = "aaaaaa bbbbbb. cccccc dddddd";  // 28 of 30 columns
    struct Case {
        std::string name, line, key, result;
    };
    for (const Case& c :
         {Case{"punctuation first, then the first gap", four, "Alt-J", "aaaaaa  bbbbbb.  cccccc dddddd"},
          {"one word stays short", std::string(26, 'w'), "Alt-J", std::string(26, 'w')},
          {"a short line stays ragged", "aa bb", "Alt-J", "aa bb"},
          {"gaps from both ends", "a b c d e f g h i j k l m n", "Alt-J", "a  b  c d e f g h i j k l m  n"},
          {"centre, even free space", "ab", "Alt-V", std::string(14, ' ') + "ab"},
          {"centre, odd free space", "abc", "Alt-V", std::string(13, ' ') + "abc"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.line + "\r\nend\r\n", "Alt-L " + c.key, true).text, c.result + "\r\nend\r\n");
    }
    // Two short lines are joined first, then centred.
    EXPECT_EQ(run("ab\r\ncd\r\n", "Alt-L Down Alt-L Alt-V", true).text, std::string(12, ' ') + "ab cd\r\n");
}

TEST(Blocks, CaseChanges) {
    const std::string text = "Abc dEF\r\n\x0C\x07\r\nGhi 12 \x8E\r\n";
    EXPECT_EQ(run(text, "Alt-L Down*3 Alt-L Alt-T").text, "ABC DEF\r\n\x0C\x07\r\nGHI 12 \x8E\r\n");
    const test::Run r = test::runEditor({text, "Esc Alt-L Down*3 Alt-L Alt-S"});
    EXPECT_EQ(r.row(3).substr(1, 20), "\x0C.... user page ....");  // the mark line's letters too
    const Outcome onMark = run(text, "Down Alt-S");
    EXPECT_EQ(onMark.message, "Cannot alter paging");  // the cursor's line, even with no block
}

}  // namespace
