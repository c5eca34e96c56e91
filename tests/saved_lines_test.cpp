// `ched FILE` in a pseudo-terminal, a file's lines as the user sees them:
// typing, pasting and deleting at a row's edge never reach another line, a
// line end is saved only where the file had one or a key made one, and line
// ends next to each other read back as the lines they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty.h"
#include "support.h"

namespace {

namespace keys = test::keys;

// Terminal bytes for the keys the cases press; a lone Esc is pressed on its own.
namespace key {
const std::string down = "\x1b[B", up = "\x1b[A", right = "\x1b[C", left = "\x1b[D", home = "\x1b[H", end = "\x1b[F";
const std::string f2 = "\x1bOQ", f5 = "\x1b[15~", f7 = "\x1b[18~", del = "\x1b[3~", backspace = "\x7f";
const std::string ctrlZ = "\x1a", ctrlY = "\x19", altL = "\x1bl",
                  altC =
                      "\x1b"
                      "c",
                  altM = "\x1bm", altI = "\x1bi", ctrlPgDn = "\x1b[6;5~";
std::string paste(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }
std::string times(const std::string& k, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += k;
    return all;
}
}  // namespace key

struct Case {
    std::string name, file;
    std::vector<std::string> strokes;  // sent one after another; a lone Esc waits for the editor
    std::string saved;
    bool ready = false;  // the ready start, ched's own, rather than the classic one
    int rows = 24, cols = 80;
    std::vector<std::string> options = {};
    std::string fileName = "f.txt";
};

// Runs `ched FILE`, presses the strokes and F9, and returns what FILE holds then.
std::string savedAfter(const Case& c) {
    test::TempDir dir;
    const auto file = dir.write(c.fileName, c.file);
    std::vector<std::string> env;
    if (c.ready) env.push_back("XDG_CONFIG_HOME=/nonexistent");  // no settings file asks for the classic start
    std::vector<std::string> args = c.options;
    args.push_back(file);
    test::PtyChed ched(args, c.rows, c.cols, env);
    EXPECT_TRUE(ched.waitFor());
    for (const std::string& stroke : c.strokes) {
        if (stroke == keys::esc)
            ched.type(stroke);
        else
            ched.send(stroke);
    }
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    return dir.read(c.fileName);
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(savedAfter(c), c.saved);
        Case alone = c;  // F9 alone gives the file back as it was
        alone.strokes.clear();
        EXPECT_EQ(savedAfter(alone), c.file) << "F9 alone";
    }
}

std::string cFile() {
    std::string text = "#include <stdio.h>\n";
    for (int i = 2; i <= 9; ++i) text += "int v" + std::to_string(i) + ";\n";
    text += "int main(void) { while (0) {}\n\tprintf(\"" + std::string(190, 'p') + "\");\n}\n";
    return text;
}

TEST(SavedLines, TypingPastingAndDeletingStayOnTheirLine) {
    const std::string letters78 = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string paragraph =
        "This paragraph is long enough to run over the right margin twice, and word wrap keeps "
        "every word of it on one line of the file, a line git reads whole.";
    const std::string gitTail =
        "# Please enter the commit message for your changes.\n# Lines starting with '#' are ignored.\n";
    const std::string c = cFile(), line11 = "\tprintf(\"" + std::string(190, 'p') + "\");\n";
    const std::size_t at11 = c.find(line11);
    check({
        {"1: a pasted line and its line end go in before the cursor's line",
         "one two three\nfour five six\n",
         {key::down, key::paste(letters78 + "\n")},
         "one two three\n" + letters78 + "\nfour five six\n",
         true},
        {"2: typing past the margin opens a row of the same line",
         "first\nsecond line\n",
         {keys::esc, key::end, std::string(75, '7')},
         "first" + std::string(75, '7') + "\nsecond line\n"},
        {"3: the same in the ready start",
         "first\nsecond line\n",
         {key::end, std::string(160, '8')},
         "first" + std::string(160, '8') + "\nsecond line\n",
         true},
        {"4: a paragraph typed into a commit message is one line",
         "\n" + gitTail,
         {paragraph},
         paragraph + "\n" + gitTail,
         true},
        {"5: End on the first row of a long C line goes to the line's end",
         c,
         {keys::esc, key::times(key::down, 10), key::end, " edit"},
         c.substr(0, at11 + line11.size() - 1) + " edit" + c.substr(at11 + line11.size() - 1),
         false,
         20,
         60},
        {"6: F5 on the first row of a long line deletes the whole line",
         c,
         {key::times(key::down, 10), key::f5},
         c.substr(0, at11) + c.substr(at11 + line11.size()),
         true,
         20,
         60},
    });
}

// The ready start: typing goes in at line 1, column 1, Enter splits a line or
// adds one, End goes after the line's last character at any length, tabs line
// up at 8 columns and stay tabs, and no undo goes back past the start.
TEST(SavedLines, TheReadyStartTypesWhereTheCursorIs) {
    const std::string gitTail = "# Please enter the commit message for your changes.\n";
    const std::string line77 = std::string(70, 'A') + " abcdef", digits77 = std::string(70, '0') + "WXYZabc";
    check({
        {"a commit message begins on column 1", "\n" + gitTail, {"Fix the parser"}, "Fix the parser\n" + gitTail, true},
        {"a crontab line added after the last",
         "# m h dom mon dow command\n",
         {key::end, "\r", "0 5 * * * backup"},
         "# m h dom mon dow command\n0 5 * * * backup\n",
         true},
        {"Enter splits the line at the cursor",
         "hello world\n",
         {key::times(key::right, 6), "\r", "big "},
         "hello \nbig world\n",
         true},
        {"a tab shows at column 9 and stays a tab", "a\tb\n", {key::end, "!"}, "a\tb!\n", true},
        {"Enter keeps a tab-indented line's tab",
         "all:\n\tcc x.c\n",
         {key::down, key::end, "\r", "rm x.o"},
         "all:\n\tcc x.c\n\trm x.o\n",
         true},
        {"and a blank-indented line's blanks, splitting it",
         "    total = a + b\n",
         {key::end, key::times(key::left, 5), "\r"},
         "    total = \n    a + b\n",
         true},
        {"the indentation of blanks is one step to undo with Enter",
         "    b\n",
         {key::end, "\r", "c", key::ctrlZ, key::ctrlZ},
         "    b\n",
         true},
        {"within the indentation Enter goes to the left margin",
         "    total\n",
         {key::times(key::right, 2), "\r", "Z"},
         "  \nZ  total\n",
         true},
        {"a paste is not indented", "\tx\n", {key::end, key::paste("\ny")}, "\ny\n\tx\n", true},
        {"--no-auto-indent: Tab in a tab-indented file types a tab",
         "all:\n\tcc x.c\n",
         {key::down, key::end, "\r", "\t", "rm x.o"},
         "all:\n\tcc x.c\n\trm x.o\n",
         true,
         24,
         80,
         {"--no-auto-indent"}},
        {"Tab goes on to the stops of --tab-width past the ruler's thirteen",
         "x\n",
         {key::times("\t", 17), "Z", key::times("\t", 2), "\x1b[Z", "Q"},
         "x" + std::string(67, ' ') + "Z   Q\n",
         true,
         24,
         80,
         {"--tab-width", "4", "--tab-key", "move"}},
        {"End on a line of 77 characters, then typing", digits77 + "\n", {key::end, "!!"}, digits77 + "!!\n", true},
        {"typed on column 72 of a word crossing the edge",
         line77 + "\n",
         {key::times(key::right, 71), "X"},
         std::string(70, 'A') + " Xabcdef\n",
         true},
        {"End on a line shorter than the old margin", "};\n", {key::end, " // end"}, "}; // end\n", true},
        {"Alt-Backspace deletes the word before the cursor",
         "word one two\n",
         {key::end, "\x1b\x7f"},
         "word one \n",
         true},
        {"Ctrl-Del and Alt-Del the word after it", "word one two\n", {"\x1b[3;5~", "\x1b[3;3~"}, "two\n", true},
        {"Ctrl-] types nothing", "word\n", {key::end, "\x1d", "!"}, "word!\n", true},
        {"Tab types a tab", "all:\n", {key::end, "\r", "\t", "echo hi"}, "all:\n\techo hi\n", true},
        {"and a tab after text, reaching the next stop", "ab\n", {key::end, "\tX"}, "ab\tX\n", true},
        {"--tabs-to-spaces types blanks up to it",
         "ab\n",
         {key::end, "\tX"},
         "ab      X\n",
         true,
         24,
         80,
         {"--tabs-to-spaces"}},
        {"--tab-key move moves there", "ab\n", {key::end, "\tX"}, "ab      X\n", true, 24, 80, {"--tab-key", "move"}},
        {"Backspace on a line's first column joins it to the line above, its bytes and all",
         "abc\n\tdef  \n",
         {key::down, key::backspace},
         "abc\tdef  \n",
         true},
        {"Del after a line's last character joins the next line, the first's trailing blanks kept",
         "abc  \n\tdef\nz\n",
         {key::end, key::del},
         "abc  \tdef\nz\n",
         true},
        {"a join is one step to undo", "abc\ndef\n", {key::down, key::backspace, key::ctrlZ}, "abc\ndef\n", true},
        {"the cursor stays where the lines meet", "abc\ndef\n", {key::down, key::backspace, "X"}, "abcXdef\n", true},
        {"long lines joined are one line",
         std::string(100, 'a') + "\n" + std::string(100, 'b') + "\n",
         {key::down, key::down, key::backspace},
         std::string(100, 'a') + std::string(100, 'b') + "\n",
         true},
        {"an empty line joined goes", "a\n\nb\n", {key::end, key::del, "X"}, "aX\nb\n", true},
        {"at the file's first and last line nothing is joined",
         "abc\n",
         {key::backspace, key::end, key::del, "X"},
         "abcX\n",
         true},
        {"End on an empty line stays on column 1", "\nabc\n", {key::end, "Xu"}, "Xu\nabc\n", true},
        {"Alt-E on the only line leaves it an empty line",
         "abcd\n",
         {"\x1b"
          "e"},
         "\n",
         true},
        {"so does F6", "abcd\n", {"\x1b[17~"}, "\n", true},
        {"and F5, which leaves the editor's one empty line", "abcd\n", {key::f5}, "\n", true},
        {"a line without a line end erased is no text",
         "abcd",
         {"\x1b"
          "e"},
         "",
         true},
        {"no undo goes back past the start", "abc\n", {"x", key::ctrlZ, key::ctrlZ, key::ctrlZ, "y"}, "yabc\n", true},
        {"after pasted lines typing goes on at the start of the line below them",
         "one\ntwo\n",
         {key::paste("pasted line\n"), "Z"},
         "pasted line\nZone\ntwo\n",
         true},
    });
}

// Marked lines (the cursor on one of them) are indented and dedented a level
// with Tab and Shift-Tab, and Ctrl-/ or Alt-3 comments them (or the cursor's
// line) or takes the comment away: the lines rewritten whole, one step to
// undo, a long line's rows broken anew.
TEST(SavedLines, MarkedLinesAreIndentedAndCommentedWhole) {
    const std::string shiftTab = "\x1b[Z", ctrlSlash = "\x1f",
                      alt3 =
                          "\x1b"
                          "3";
    const std::string marked2And3[] = {key::down, key::altL, key::down, key::altL};
    const auto marking = [&marked2And3](std::vector<std::string> then) {
        then.insert(then.begin(), std::begin(marked2And3), std::end(marked2And3));
        return then;
    };
    const std::string longLine = "word " + key::times("and more words ", 8);
    check({
        {"Tab indents by the file's own level", "  a\nb\nc\nd\n", marking({"\t"}), "  a\n  b\n  c\nd\n", true},
        {"by a tab where the file is indented with tabs", "\ta\nb\nc\n", marking({"\t"}), "\ta\n\tb\n\tc\n", true},
        {"the lines stay marked: Tab, Tab, Shift-Tab", "a\nb\nc\n", marking({"\t", "\t", shiftTab}),
         "a\n    b\n    c\n", true},
        {"a blank line stays blank", "a\nb\n\n", marking({"\t"}), "a\n    b\n\n", true},
        {"a long line (Down goes to its next row) takes the blanks before its text", "a\n" + longLine + "\nc\n",
         marking({"\t"}), "a\n    " + longLine + "\nc\n", true},
        {"one step to undo", "a\nb\nc\n", marking({"\t", key::ctrlZ}), "a\nb\nc\n", true},
        {"Tab on a line not marked types a tab", "a\nb\nc\n", marking({key::up, key::up, "\t"}), "\ta\nb\nc\n", true},
        {"Ctrl-/ comments the cursor's line", "x\ny\n", {ctrlSlash}, "# x\ny\n", true},
        {"after the indentation the marked lines share",
         "  x\n    y\n\n",
         {key::altL, key::down, key::altL, ctrlSlash},
         "  # x\n  #   y\n\n",
         true},
        {"Alt-3 takes the comment away where every line has it",
         "# x\n  #y\n",
         {key::altL, key::down, key::altL, alt3},
         "x\n  y\n",
         true},
        {"--comment gives the comment", "x\n", {ctrlSlash}, "// x\n", true, 24, 80, {"--comment", "//"}},
        {"the cursor's line commented out of the block leaves the block where it is",
         "a\nb\nc\n",
         {key::altL, key::down, key::down, ctrlSlash,
          "\x1b"
          "d"},
         "b\n# c\n",
         true},
        {"lines holding a form feed are left as they are", "x\n\f\ny\n", marking({"\t"}), "x\n\f\ny\n", true},
        {"a page mark joins no line",
         "x\ny\n",
         {"\x1bp", key::down, key::down, key::home, key::backspace},
         "x\n\f\ay\n",
         true},
    });
}

// A long line's rows laid out anew after each key (in the ready start): the
// bytes saved are the file's and the typed ones, whatever the line's form; a
// line holding a tab keeps the rows the editor gives it, so that its tab
// stays a tab where its blanks reach its stop, and is the blanks it shows
// where they do not.
TEST(SavedLines, ALongLinesRowsLaidOutAgainKeepItsBytes) {
    const std::string words = "so that a word that fits on a row is never cut across two rows of the window";
    const std::string tabbed =
        "Start of a long line with many words so that the tab comes on its second row: here"
        "\tthe tab and more words after it.";
    check({
        {"words typed before the rest and taken back",
         "Rows are laid out at blanks, " + words + ".\nnext\n",
         {"Hello there, and more words ", key::times(key::backspace, 10)},
         "Hello there, and mRows are laid out at blanks, " + words + ".\nnext\n",
         true},
        {"CR LF and Latin-1",
         "caf\xe9 " + words + ".\r\nnext\r\n",
         {"Hello there, "},
         "Hello there, caf\xe9 " + words + ".\r\nnext\r\n",
         true},
        {"a tab on the second row",
         tabbed + "\nnext\n",
         {"Typed 8 Another "},
         "Typed 8 Another " + tabbed + "\nnext\n",
         true},
        {"a tab on the second row, typed before off its stop: the blanks it shows",
         tabbed + "\nnext\n",
         {"Ty"},
         "Ty" + tabbed.substr(0, tabbed.find('\t')) + std::string(6, ' ') + tabbed.substr(tabbed.find('\t') + 1) +
             "\nnext\n",
         true},
    });
}

// A right margin: where word wrap and Alt-R break; a git message's is on
// column 72, and its word wrap ends lines there, as git's habits ask.
TEST(SavedLines, TheRightMarginIsWhereTextBreaks) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const std::string body = key::times("a few words ", 10);
    check({
        {"--right-margin 30: typed text goes on in rows of one line",
         "x\n",
         {key::end, " " + words},
         "x " + words + "\n",
         true,
         24,
         80,
         {"--right-margin", "30"}},
        {"and Alt-R breaks lines there",
         words + "\n",
         {key::altL, "\x1br"},
         "one two three four five six \nseven eight nine ten eleven \ntwelve\n",
         true,
         24,
         80,
         {"--right-margin", "30"}},
        {"a commit message's typed text wraps into lines at 72",
         "\n# Please enter the commit message\n",
         {"Subject", "\r", "\r", body},
         "Subject\n\n" + key::times("a few words ", 6) + "\n" + key::times("a few words ", 4) +
             "\n# Please enter the commit message\n",
         true,
         24,
         80,
         {},
         "COMMIT_EDITMSG"},
    });
}

TEST(SavedLines, LineEndsReadBackAsTheLinesTheyWere) {
    const std::string makefile = "all:\n\tcc -o x x.c\n\trm -f x.o\n";
    check({
        {"8: a recipe typed where the others start begins with a tab",
         makefile,
         {keys::esc, key::down, key::f2, "rm -f *.tmp"},
         "all:\n\tcc -o x x.c\n\trm -f *.tmp\n\trm -f x.o\n"},
        {"9: a lone CR next to an empty line's LF", "a\rX\n\nc\n", {keys::esc, key::down, key::f5}, "a\r\r\nc\n"},
        {"9: a new line after a lone CR", "a\rb\nc\n", {keys::esc, key::f2}, "a\r\r\nb\nc\n"},
        {"10: an empty line copied next to itself",
         "one\n\ntwo\n",
         {keys::esc, key::down, key::altL, key::altL, key::altC},
         "one\n\n\ntwo\n"},
        {"11: a form feed starting a line", "a\n\x0c\nb\n", {keys::esc, key::f5}, "\x0c\nb\n"},
        {"12: a last line of form feeds", "a\nb\n\x0c", {keys::esc, key::f5}, "b\n\x0c"},
        {"12: the same, the line before it edited",
         "a\nb\n\x0c",
         {keys::esc, key::down, key::end, "Z"},
         "a\nb    Z\n\x0c"},
        {"14: a byte-order mark",
         "\xEF\xBB\xBF"
         "a\nb\n",
         {keys::esc, key::f5},
         "\xEF\xBB\xBF"
         "b\n"},
    });
}

// A paste in the F4 question changes nothing; pasted lines of one, two and
// 120 characters go in whole, the long one as one line, and a paste comes
// back as it was pasted: its tabs, blanks and characters, in code page 437 or not.
TEST(SavedLines, PastesGoInWholeAndOnlyIntoTheText) {
    std::string lines30;
    for (int i = 1; i <= 30; ++i) lines30 += "line " + std::to_string(i) + "\n";
    const std::string long120 = "caf\xC3\xA9 " + std::string(55, 'l') + " " + std::string(58, 'm');
    const std::string tabbed120 =
        "\tcaf\xC3\xA9\t\xE2\x82\xAC " + std::string(50, 'l') + "  " + std::string(60, 'm') + "  ";
    check({
        {"13: a paste while the F4 question waits",
         lines30,
         {keys::esc, key::f5, keys::f4, key::paste("abc\n"), keys::esc},
         lines30.substr(lines30.find('\n') + 1)},
        {"pasted lines of 1, 2 and 120 characters",
         "x\ny\n",
         {keys::esc, key::down, key::paste("a\nbc\n" + long120 + "\n")},
         "x\na\nbc\n" + long120 + "\ny\n"},
        {"pasted lines go in before a long line, not inside it",
         "x\n" + std::string(200, 'y') + "\nz\n",
         {keys::esc, key::down, key::down, key::down, key::paste("a\tb\n")},
         "x\na\tb\n" + std::string(200, 'y') + "\nz\n"},
        {"7: a pasted tab stays a tab",
         "x\ny\n",
         {keys::esc, key::down, key::paste("alpha\tbeta\n")},
         "x\nalpha\tbeta\ny\n"},
        {"7: the same, pasted into a line", "x\n", {keys::esc, key::paste("alpha\tbeta")}, "x   alpha\tbeta\n"},
        {"a long address pasted after a line's text is one line",
         "see:\nnext\n",
         {key::end, key::paste(" https://example.com/" + std::string(300, 'a'))},
         "see: https://example.com/" + std::string(300, 'a') + "\nnext\n",
         true},
        {"a paste without a last line end at a line's start ends in that line",
         "abc\n",
         {key::paste("one\n\ttwo")},
         "one\n\ttwoabc\n",
         true},
        {"the same, undone", "abc\n", {key::paste("one\n\ttwo"), key::ctrlZ}, "abc\n", true},
        {"elsewhere in a line the pasted lines go in before it",
         "abc\n",
         {key::right, key::paste("one\ntwo")},
         "one\ntwo\nabc\n",
         true},
        {"a pasted tab reaches the stops of --tab-width",
         "x\n",
         {key::paste("a\tb")},
         "a\tbx\n",
         true,
         24,
         80,
         {"--tab-width", "4"}},
        {"7: the same, undone and redone",
         "x\ny\n",
         {keys::esc, key::down, key::paste("alpha\tbeta\n"), "Z", key::ctrlZ, key::ctrlZ, key::ctrlY},
         "x\nalpha\tbeta\ny\n"},
        {"pasted lines of 1, 2 and 120 characters with tabs, \xC3\xA9 and \xE2\x82\xAC",
         "x\r\ny\r\n",
         {keys::esc, key::down, key::paste("\xC3\xA9\r\n\tb\r\n" + tabbed120 + "\r\n")},
         "x\r\n\xC3\xA9\r\n\tb\r\n" + tabbed120 + "\r\ny\r\n"},
    });
}

// A row whose line goes on in the next row has an arrow just right of the
// window's text: in the border, or without one in the host's cell beside the
// window or the terminal's column after it; a file of short lines has none.
TEST(SavedLines, RowsThatGoOnAreMarkedBesideTheWindow) {
    const std::string arrow = "\xE2\x86\x93";  // the down arrow
    struct Case {
        std::vector<std::string> options;
        int cols;
    } cases[] = {
        {{}, 80},                                        // the border cell
        {{"--no-border"}, 80},                           // the terminal's last column, left free
        {{"--no-border"}, 100},                          // the terminal's column after the screen
        {{"--no-border", "--window", "1,1,20,60"}, 80},  // the host's cell beside the window
    };
    for (const Case& c : cases)
        for (const bool longLine : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(c.options) + (longLine ? " a long line" : " short lines"));
            test::TempDir dir;
            std::vector<std::string> args = c.options;
            args.push_back(dir.write("f.txt", "x\n" + std::string(longLine ? 200 : 20, 'y') + "\nz\n"));
            test::PtyChed ched(args, 24, c.cols);
            ASSERT_TRUE(ched.waitFor());
            EXPECT_EQ(ched.waitFor(arrow, longLine ? 20000 : 500), longLine);
            ched.type(keys::f4);
            ched.finish();
        }
}

}  // namespace
