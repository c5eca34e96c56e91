// Keys that add, copy, move or delete lines act on whole file lines, on
// whatever row of a long line the cursor is: `ched FILE`'s session run
// headless with the keys the host gives the editor for each key.
#include <gtest/gtest.h>

#include "console/key_words.h"
#include "editing/edit_session.h"
#include "launch/key_script.h"
#include "launch/start_modes.h"
#include "line_keys/go_to_line.h"
#include "line_keys/row_layout.h"
#include "line_keys/whole_line_keys.h"
#include "staging/text_form.h"
#include "startup/result_status.h"
#include "support.h"

namespace {

// The file's new bytes after the keys and F9, each key given as ched FILE gives it.
std::string saved(const std::string& file, const std::string& keys,
                  std::uint16_t optionWord = test::optionWord({.flow = 2}), bool enterSplits = false) {
    const test::HeadlessEdit e(file, keys, optionWord, true, enterSplits);
    EXPECT_TRUE(e.run.result && startup::ResultStatus(e.run.result->status).filed()) << keys;
    const std::string bytes = e.saved();
    EXPECT_EQ(e.notAsFiled(bytes), std::nullopt) << keys;
    return bytes;
}

std::string words(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? " w" : "w") + std::string(i < 10 ? "0" : "") + std::to_string(i);
    return text;
}

// Each key on a row of a long line (of 119, then of 300 characters), and
// Alt-L marking lines for the block keys: the file as saved. Esc leaves the
// command row for the first line, `a`; Down goes to the long line's first row.
TEST(WholeLineKeys, KeysThatTakeLinesTakeWholeLines) {
    const std::string line = words(30), longer = words(75);
    const std::string paragraph =
        "a commit paragraph typed with word wrap goes on in the rows it opens, and a line "
        "added after it comes after all of them";
    struct Case {
        std::string what, file, keys, saved;
    };
    const std::string file = "a\n" + line + "\nz\n";
    for (const Case& c : {
             Case{"F2 on the first row adds after the line", file, "Esc Down F2 \"y\"", "a\n" + line + "\n    y\nz\n"},
             {"Alt-I on the first row", file, "Esc Down Alt-I \"y\"", "a\n" + line + "\n    y\nz\n"},
             {"Enter adding lines on the first row", file, "Esc Down Alt-X Enter \"y\"", "a\n" + line + "\n    y\nz\n"},
             {"Alt-P on the first row marks a page after the line", file, "Esc Down Alt-P", "a\n" + line + "\n\f\az\n"},
             {"Alt-A on the last row adds before the line", file, "Esc Down Down Alt-A \"y\"",
              "a\n    y\n" + line + "\nz\n"},
             {"F5 on the last row deletes the whole line", file, "Esc Down Down F5", "a\nz\n"},
             {"a block copied with the cursor on the first row lands after the line", file, "Esc Alt-L Down Alt-C",
              "a\n" + line + "\na\nz\n"},
             {"and moved", file, "Esc Alt-L Down Alt-M", line + "\na\nz\n"},
             {"F5 undone is one step: the line and the cursor come back", file, "Esc Down Down F5 Ctrl-Z \"Q\"",
              "a\n" + line.substr(0, 82) + "Q" + line.substr(83) + "\nz\n"},
             {"F2 on the middle row of a longer line", "a\n" + longer + "\nz\n", "Esc Down Down F2 \"y\"",
              "a\n" + longer + "\n    y\nz\n"},
             {"F5 on its middle row", "a\n" + longer + "\nz\n", "Esc Down Down F5", "a\nz\n"},
             {"Alt-L on the last row marks the whole line", file, "Esc Down Down Alt-L Alt-D", "a\nz\n"},
             {"marked from a line above to the long line's first row", file, "Esc Alt-L Down Alt-L Alt-D", "z\n"},
             {"marked from the long line's last row to a line above", file, "Esc Down Down Alt-L Up Up Alt-L Alt-D",
              "z\n"},
             {"a long line marked on its first row is copied whole", file, "Esc Down Alt-L Down Down Alt-C",
              "a\n" + line + "\nz\n" + line + "\n"},
             {"the cursor stays where Alt-L was pressed", file, "Esc Down Down Alt-L \"Q\"",
              "a\n" + line.substr(0, 82) + "Q" + line.substr(83) + "\nz\n"},
             {"End on the first row goes to the end of the line", file, "Esc Down End \"!\"", "a\n" + line + "!\nz\n"},
             {"a line word wrap went on with, F2 on its first row", "a\n",
              "Esc Alt-I \"" + paragraph + "\" Up F2 \"next\"", "a\n    " + paragraph + "\n    next\n"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved(c.file, c.keys), c.saved);
    }
}

// Where Enter splits (the ready start), Enter with text of the line at or
// after the cursor splits the line there; the rest begins the new line on the
// left margin (column 5 here, the editor's own), with the cursor, and what
// stood before the cursor stays as it was, blanks and all. Elsewhere Enter
// adds an empty line after the whole line.
TEST(WholeLineKeys, EnterSplitsALineWhereItHasTextFromTheCursorOn) {
    const std::string line = words(30);
    struct Case {
        std::string what, file, keys, saved;
    };
    for (const Case& c : {
             Case{"inside a line", "    hello world\n",
                  "Esc Alt-X Home Right Right Right Right Right Right Enter \"Q\"", "    hello \n    Qorld\n"},
             {"on its first character", "    hello\n", "Esc Alt-X Home Enter \"Q\"", "    \n    Qello\n"},
             {"after its last: an empty line", "    hello\nz\n", "Esc Alt-X End Enter \"Q\"", "    hello\n    Q\nz\n"},
             {"on the first row of a long line", "a\n" + line + "\nz\n", "Esc Down Alt-X Home Enter \"Q\"",
              "a\nw00 \n    Q01" + line.substr(7) + "\nz\n"},
             {"undone in one step", "    hello world\n",
              "Esc Alt-X Home Right Right Right Right Right Right Enter Ctrl-Z \"Q\"", "    hello Qorld\n"},
             {"a page mark is not split: a line after it", "a\n\f\a\nb\n", "Esc Alt-X Down Enter", "a\n\f\a\n\nb\n"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved(c.file, c.keys, test::optionWord({.flow = 2}), true), c.saved);
    }
}

// The keys of ched FILE's ready start, in a 78-column window (the editor
// begins on the command row, typing over): the margins on the window's edges
// and tab stops every 8 columns through the ruler, then insert mode if asked
// and Enter adding lines.
std::string times(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += " " + key;
    return keys;
}

// Typing on any row of a long line, at its first, a middle and its last
// column, in both modes, with word wrap and without: the line saved is the
// line with the character put in (or over) there, every other character in
// its place; nothing else. Only a row without a blank to wrap at takes no
// more characters in insert mode (the editor says "Line already full"): the
// line stays as it was.
TEST(WholeLineKeys, TypingOnAnyRowOfALongLineChangesOnlyWhatWasTyped) {
    constexpr int width = 78;
    const std::string words = [] {
        std::string text;
        for (int i = 0; text.size() < 320; ++i) text += (i ? " w" : "w") + std::to_string(100 + i);
        return text;
    }();
    std::vector<std::string> lines;
    for (const int length : {74, 77, 78, 79, 120, 156, 157, 300}) {
        lines.push_back(words.substr(0, static_cast<std::size_t>(length)));
        if (lines.back().back() == ' ') lines.back().back() = 'e';
    }
    lines.push_back(::words(40));           // its second row ends in a blank, which a character typed before pushes off
    lines.push_back(std::string(80, 'd'));  // rows without a blank
    lines.push_back(std::string(160, 'd'));
    for (const std::string& line : lines) {
        const int length = static_cast<int>(line.size());
        for (const bool insert : {true, false})
            for (const bool wrap : {true, false})
                for (int row = 0; row * width < static_cast<int>(line.size()); ++row)
                    for (const int col : {0, 40, width - 1}) {
                        const auto at = static_cast<std::size_t>(row * width + col);
                        SCOPED_TRACE(std::to_string(length) + (insert ? " insert" : " overwrite") +
                                     (wrap ? " wrap" : "") + " row " + std::to_string(row) + " col " +
                                     std::to_string(col));
                        const std::string keys = test::readyStartKeys(8, insert) + (wrap ? "" : " Alt-W") + " Down" +
                                                 times("Down", row) + " Home" + times("Right", col) + " \"X\"";
                        std::string typed = line;
                        if (at >= typed.size())
                            typed += std::string(at - typed.size(), ' ') + "X";
                        else if (insert)
                            typed.insert(at, "X");
                        else
                            typed[at] = 'X';
                        const std::string saved =
                            test::HeadlessEdit("a\n" + line + "\nz\n", keys, test::optionWord({.flow = 2}), true, true)
                                .saved();
                        const bool fullWithoutBlank =
                            line.find(' ') == std::string::npos && insert && at < line.size() - line.size() % width;
                        EXPECT_EQ(saved, "a\n" + (fullWithoutBlank ? line : typed) + "\nz\n");
                    }
    }
}

// A character the editor types only in graphic mode (one beyond ASCII, from a
// UTF-8 terminal) is typed between two Alt-G where that mode is off, and as
// it is where it is on: the mode stays as it was.
TEST(WholeLineKeys, ACharacterBeyondAsciiIsTypedWhateverTheGraphicMode) {
    for (const char* keys : {" End \"\x82!\"", " Alt-G End \"\x82\" Alt-G \"!\""}) {
        const std::string saved =
            test::HeadlessEdit("caf\n", test::readyStartKeys(8, true) + keys, test::optionWord({.flow = 2}), true, true)
                .saved();
        EXPECT_EQ(saved, "caf\xC3\xA9!\n") << keys;
    }
}

// A run typed into a full row without word wrap (each character given with
// word wrap on for it) is one undo step, as any run of typing is.
TEST(WholeLineKeys, ARunTypedIntoAFullRowIsOneStep) {
    const std::string file = "a\n" + words(30) + "\nz\n";
    const std::string keys = test::readyStartKeys(8, true) + " Alt-W Down Home \"xyz\"";
    const auto saved = [&](const std::string& more) {
        return test::HeadlessEdit(file, keys + more, test::optionWord({.flow = 2}), true, true).saved();
    };
    EXPECT_EQ(saved(""), "a\nxyz" + words(30) + "\nz\n");
    EXPECT_EQ(saved(" Ctrl-Z"), file);
    EXPECT_EQ(saved(" Ctrl-Z Ctrl-Y"), saved(""));
}

// A reformat of a long line the user typed into (word wrap opening rows)
// changes that line alone: the lines after it keep their line ends.
TEST(WholeLineKeys, AReformatChangesOnlyTheLinesOfItsBlock) {
    std::string line = "word";
    for (int i = 1; i < 30; ++i) line += " word";
    const std::string saved =
        test::HeadlessEdit(line + "\n\nA\nB\nC\n",
                           test::readyStartKeys(8, true) + " Ctrl-Right*10 \"Here is a sentence. \" Alt-L Alt-R",
                           test::optionWord({.flow = 2}), true, true)
            .saved();
    EXPECT_TRUE(saved.ends_with("word\n\nA\nB\nC\n")) << saved;
    EXPECT_TRUE(saved.starts_with("word word word word word word word word word word Here is a sentence. word"))
        << saved;
}

// The ready start gives a long line to the editor to end its rows at blanks:
// no word that fits on a row is cut across rows, untouched it comes back as it
// was, and a reformat of it never splits a word.
TEST(WholeLineKeys, ALongLinesRowsEndAtBlanks) {
    const std::string line = words(30) + " " + std::string(90, 'L') + " end", file = "a\n" + line + "\nz\n";
    const test::HeadlessEdit untouched(file, test::readyStartKeys(8, true) + " Down*8 Home \"!\"",
                                       test::optionWord({.flow = 2}), true, true, 8);
    std::vector<std::string> rows;
    for (const origins::ImageRecord& r : untouched.session.shadow().loadedImage())
        rows.push_back(r.bytes.substr(0, r.bytes.find_last_not_of(' ') + 1));
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[1], words(30).substr(0, words(30).rfind(' ', 78)));  // up to the last blank that fits
    EXPECT_EQ(rows[3], std::string(78, 'L')) << "a word longer than a row is cut where the editor cuts it";
    EXPECT_EQ(untouched.saved(), "a\n" + line + "\n!z\n");
    const std::string reformatted = test::HeadlessEdit(file, test::readyStartKeys(8, true) + " Down Alt-L Alt-R",
                                                       test::optionWord({.flow = 2}), true, true, 8)
                                        .saved();
    EXPECT_NE(reformatted.find(" w20 w21 "), std::string::npos) << reformatted;
    for (int i = 0; i < 30; ++i) {
        const std::string w = (i < 10 ? "w0" : "w") + std::to_string(i);
        EXPECT_NE(reformatted.find(w), std::string::npos) << w << " split: " << reformatted;
    }
}

// End goes after the last character of the line, at any length: typing
// there appends, also where the line fills its last row (word wrap on, as in
// the ready start; a row without a blank takes no more).
TEST(WholeLineKeys, EndThenTypingAppendsAtAnyLength) {
    for (const int length : {1, 77, 78, 79, 155, 156, 157}) {
        std::string line;
        for (int i = 0; static_cast<int>(line.size()) < length; ++i) line += (i % 5 == 4 ? ' ' : 'a' + i % 26);
        line.back() = 'z';
        for (const bool insert : {true, false}) {
            SCOPED_TRACE(std::to_string(length) + (insert ? " insert" : " overwrite"));
            const std::string saved =
                test::HeadlessEdit("a\n" + line + "\nz\n", test::readyStartKeys(8, insert) + " Down End \"!!\"",
                                   test::optionWord({.flow = 2}), true, true)
                    .saved();
            EXPECT_EQ(saved, "a\n" + line + "!!\nz\n");
        }
    }
}

// A file line's place among the editor's rows, as +LINE, Ctrl-G and a find in
// another section go there: Q typed after the moves lands on the line (a
// long line takes several rows); a line on the screen is gone to where
// it stands, one off it is brought a third of the way down the window (short
// of the text's end).
TEST(WholeLineKeys, MovesToAFileLineLandOnIt) {
    const std::string longLine(200, 'w');
    std::string numbered;
    for (int line = 1; line <= 300; ++line) numbered += "line " + std::to_string(line) + "\n";
    struct Case {
        std::string file;
        std::size_t line, landsOn, lines;
        int windowRow = -1;  // where the line shows, among the text's rows; -1: not asked
    } cases[] = {
        {"a\nb\nc\n", 3, 3, 3, 3},  // below the window's START row
        {"a\r\nb\r\nc\r\n", 2, 2, 3},
        {"a\rb\rc\r", 3, 3, 3},
        {"a\nb", 2, 2, 2},
        {"a\n", 9, 1, 1},
        {"short\n" + longLine + "\ntarget\n", 3, 3, 3},
        {"x\n" + longLine, 1, 1, 2},
        {"x\n" + longLine + "\ny\n", 9, 3, 3},
        {numbered, 150, 150, 300, 7},  // 22 rows: a third of the way down
        {numbered, 299, 299, 300, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 12) + " " + std::to_string(c.line));
        const staging::StagedText staged =
            staging::stageText("f", c.file, staging::Encoding::automatic, std::nullopt, true);
        editing::EditSession session(staged, "FILE.TXT", true, launch::buildTail({"FILE.TXT", test::optionWord()}));
        struct EachWait : key_loop::SessionObserver {
            std::function<void(const editor::Session&)> look;
            void beforeKey(const editor::Session& s, editor::Cursor) override { look(s); }
        } waits;
        int windowRow = -1;
        waits.look = [&](const editor::Session& s) {
            windowRow = (s.lineStart - s.screenTop) / s.lineWidth;
            EXPECT_EQ(line_keys::linesHeld(s, session.shadow()), c.lines);
        };
        launch::HostHooks hooks;
        hooks.expand = [&](std::uint16_t key, const editor::Session& s) {
            if (key != console::keys::ctrl('g')) return std::vector<std::uint16_t>{key};
            return line_keys::movesToFileLine(s, session.shadow(), c.line);
        };
        launch::UndoHistory history;
        launch::ScriptedKeys keys({console::keys::ctrl('g'), launch::typedKey('Q'), console::keys::f9});
        const launch::EditorRun run = session.run(history, keys, hooks, nullptr, &waits);
        const std::string saved = session.savedText(c.file, editing::EditSession::filedText(run)).bytes;
        std::size_t line = 1;
        for (std::size_t at = 0; at < saved.find('Q'); ++at)
            if (saved[at] == '\n' || (saved[at] == '\r' && saved.compare(at, 2, "\r\n") != 0)) ++line;
        EXPECT_EQ(line, c.landsOn) << saved.substr(0, 40);
        if (c.windowRow >= 0) { EXPECT_EQ(windowRow, c.windowRow); }
    }
}

// A line the editor's find brings onto the window's last row is scrolled up
// a third of the way down, the cursor staying on it; one on the screen stays.
TEST(WholeLineKeys, AFoundLineIsScrolledUpAThirdOfTheWay) {
    std::string numbered;
    for (int line = 1; line <= 300; ++line) numbered += "line " + std::to_string(line) + "\n";
    struct Case {
        std::string find;
        long line;
        int windowRow;
    };
    for (const Case& c : {Case{"/line 150", 150, 7}, {"/line 5", 5, 5}}) {
        SCOPED_TRACE(c.find);
        const staging::StagedText staged =
            staging::stageText("f", numbered, staging::Encoding::automatic, std::nullopt, true);
        editing::EditSession session(staged, "FILE.TXT", true, launch::buildTail({"FILE.TXT", test::optionWord()}));
        struct EachWait : key_loop::SessionObserver {
            int windowRow = -1;
            void beforeKey(const editor::Session& s, editor::Cursor) override {
                windowRow = (s.lineStart - s.screenTop) / s.lineWidth;
            }
        } waits;
        launch::HostHooks hooks;
        hooks.expand = [](std::uint16_t key, const editor::Session& s) {
            return key == console::keys::ctrl('g') ? line_keys::movesToShowBelow(s) : std::vector<std::uint16_t>{};
        };
        std::vector<std::uint16_t> keys = launch::parseKeyScript("\"" + c.find + "\" F10");
        keys.insert(keys.end(), {console::keys::ctrl('g'), launch::typedKey('Q'), console::keys::f9});
        launch::UndoHistory history;
        launch::ScriptedKeys script(keys);
        const launch::EditorRun run = session.run(history, script, hooks, nullptr, &waits);
        const std::string saved = session.savedText(numbered, editing::EditSession::filedText(run)).bytes;
        EXPECT_EQ(std::count(saved.begin(), saved.begin() + static_cast<long>(saved.find('Q')), '\n') + 1, c.line);
        EXPECT_EQ(waits.windowRow, c.windowRow);
    }
}

}  // namespace

// A long line's rows after a key, beside the rows word wrap gives its text (of
// 10 columns here): pushed words, short rows and empty rows are told, the
// loaded shape is not, and the cursor keeps its character.
TEST(RowLayout, RowsNotAsWordWrapLaysThemOutAreToldAndTheCursorKept) {
    using line_keys::RowCursor;
    const std::string line = "aaa bbb ccc ddd";
    struct Case {
        std::string name;
        line_keys::ShownRows rows;
        bool laidOut;
        RowCursor cursor;
        std::optional<RowCursor> after;
    };
    for (const Case& c : {
             Case{"as loaded", {"aaa bbb", "ccc ddd"}, true, {1, 2}, RowCursor{1, 2}},
             Case{"a word pushed onto a row of its own", {"aaa bbb", "ccc", "ddd"}, false, {2, 1}, RowCursor{1, 5}},
             Case{"room left by a deletion", {"aaa", "bbb ccc", "ddd"}, false, {1, 1}, RowCursor{0, 5}},
             Case{"an empty row inside the line", {"aaa bbb", "", "ccc ddd"}, false, {2, 0}, RowCursor{1, 0}},
             Case{"past a row's text: the next character", {"aaa", "bbb ccc", "ddd"}, false, {0, 6}, RowCursor{0, 4}},
             Case{"rows that are not the line's", {"aaa xxx", "ccc ddd"}, false, {0, 0}, std::nullopt},
             Case{"a row a blank typed past the edge opened",
                  {"aaa bbb", "", "ccc ddd"},
                  false,
                  {1, 0},
                  RowCursor{1, 0}},
         }) {
        EXPECT_EQ(line_keys::laidOut(line, c.rows, 10), c.laidOut) << c.name;
        EXPECT_EQ(line_keys::mayWantLayout(c.rows, 10), !c.laidOut && c.after) << c.name;
        const std::optional<RowCursor> after = line_keys::cursorOnceLaidOut(line, c.rows, c.cursor, 10);
        EXPECT_EQ(after.has_value(), c.after.has_value()) << c.name;
        if (after && c.after) {
            EXPECT_EQ(std::pair(after->row, after->col), std::pair(c.after->row, c.after->col)) << c.name;
        }
    }
    // A word wider than a row is cut where the row ends; the cursor past a
    // full row's last character stays past it.
    EXPECT_TRUE(line_keys::laidOut("abcdefghijklm", {"abcdefghij", "klm"}, 10));
    const std::optional<RowCursor> pastFull =
        line_keys::cursorOnceLaidOut("aaa bbb cc dddd", {"aaa", "bbb cc dddd"}, {1, 6}, 10);
    ASSERT_TRUE(pastFull);
    EXPECT_EQ(std::pair(pastFull->row, pastFull->col), std::pair(std::size_t{0}, 10));
    // A blank just past a full row would show nowhere: such a line is left as it is.
    EXPECT_TRUE(line_keys::hidesBlank("aaa bbb cc dddd", 10));
    EXPECT_FALSE(line_keys::hidesBlank(line, 10));
}
