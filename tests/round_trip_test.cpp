// Only what the user typed, deleted or overwrote changes: the host side of
// `ched FILE` run headless (staging, the editor with a key script and the
// origin shadow, the file rebuilt from the image).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "app/edit_command.h"
#include "editing/edit_session.h"
#include "launch/key_script.h"
#include "origins/origin_shadow.h"
#include "origins/rebuild.h"
#include "saved_checks/filed_lines.h"
#include "saved_checks/untouched_lines.h"
#include "staging/text_form.h"
#include "startup/result_status.h"
#include "support.h"

namespace {

struct Edit {
    std::string saved;                      // the file's new bytes
    std::vector<std::string> untouched;     // the lines the keys left alone, as the shadow knows them
    std::optional<std::string> notAsFiled;  // the first saved line that does not read as the editor filed it
};

// The edit session of `ched FILE` run headless on the file with the keys and
// F9, and the file rebuilt from its image.
Edit edit(const std::string& file, const std::string& keys, std::uint16_t optionWord = test::optionWord()) {
    const test::HeadlessEdit e(file, keys, optionWord, false);
    EXPECT_TRUE(e.run.result && startup::ResultStatus(e.run.result->status).filed()) << keys;
    const origins::OriginShadow& shadow = e.session.shadow();
    EXPECT_TRUE(shadow.followed());
    const std::string filed = editing::EditSession::filedText(e.run);
    EXPECT_TRUE(origins::rebuildFile(file, e.staged, shadow.loadedImage(), shadow.lastImage(), filed).has_value())
        << "the image does not file as the editor filed it";
    const std::string saved = e.saved();
    return {saved, saved_checks::untouchedLines(file, e.staged, shadow.loadedImage(), shadow.lastImage()),
            e.notAsFiled(saved)};
}

std::string edited(const std::string& file, const std::string& keys, std::uint16_t optionWord = test::optionWord()) {
    const Edit e = edit(file, keys, optionWord);
    EXPECT_EQ(e.notAsFiled, std::nullopt) << testing::PrintToString(file) << " " << keys;
    return e.saved;
}

TEST(RoundTrip, UneditedFilesComeBackByteForByte) {
    const std::string cases[] = {
        "all:\n\tcc -o x x.c\n\t@echo done   \n",         // tabs and trailing blanks
        "a\rb\r\nc\nno final line end",                   // every line end, none at the end
        "x\n" + std::string(200, '0') + "\n(closing)\n",  // a line longer than the window
        "page\n\f\nnext\n\f\x07\nafter\n",                // form feeds, a user page mark
        "text\r\n\x1A",                                   // ^Z at the end
        "x\n" + std::string(130, '\x1A'),                 // more ^Z than the editor drops
        "caf\xC3\xA9 \xE2\x94\x80 \xC2\xBD\n",            // UTF-8 that code page 437 holds
        "\xC2\xA9 \xE2\x80\x9C"
        "quoted\xE2\x80\x9D \xC4\x8C\n",  // UTF-8 it lacks
        "",                               // empty
        "\n\n\n",                         // empty lines only
        "cat <<-EOF\n\tindented\n\tEOF\n",
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(edited(file, "Esc"), file);
    }
    // Flowed paragraphs come back as the file had them too.
    for (const std::string file :
         {"one two\nthree\n\nfour\n", "page\n\f\nnext\n\f\x07\nA;X\n", "a\n\f\x07\n\f\x07\nb"}) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(edited(file, "Esc", test::optionWord({.flow = 1})), file);
    }
}

std::string lines(int n, const std::string& prefix) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

TEST(RoundTrip, OnlyWhatTheUserChangedChanges) {
    const std::string longLine = std::string(156, 'x');
    const std::string licence =
        "\xC2\xA9 \xE2\x80\x9C"
        "Acme\xE2\x80\x9D \xC4\x8C"
        "esk\xC3\xBD\n";
    struct Case {
        std::string name, file, keys, result;
        std::uint16_t optionWord = test::optionWord();
    };
    for (const Case& c : {
             Case{"a kept recipe keeps its tab", "    cc x.c\n\tcc x.c\n", "Esc F5", "\tcc x.c\n"},
             {"each kept line keeps its line end", "foo\r\nfoo\nbar\r\n", "Esc F5", "foo\nbar\r\n"},
             {"look-alike lines stay apart", "\tfoo\n    foo\n", "Esc End \"Z\"", "\tfooZ\n    foo\n"},
             {"moved lines and their neighbours keep their bytes", "x\np1\np2\np3\n\ty\nz\n",
              "Esc Down Alt-L Down Down Alt-L Down Alt-M", "x\n\ty\np1\np2\np3\nz\n"},
             {"a long line stays one line", std::string(78, 'x') + "\n" + longLine + "\n", "Esc F5", longLine + "\n"},
             {"a page mark is the only new text", "a\n\tb  \nc\n", "Esc Alt-P", "a\n\f\a\tb  \nc\n"},
             {"a CR-only file keeps CR", "one\r\ttwo  \rthree\r", "Esc Down End \"!\"", "one\r\ttwo! \rthree\r"},
             {"a recipe extended", "all: x\n\tcc -o x x.c\n", "Esc Down End \" V=1\"", "all: x\n\tcc -o x x.c V=1\n"},
             {"a recipe typed where the others start", "all:\n\tcc -o x x.c\n", "Esc Down F2 \"rm -f *.tmp\"",
              "all:\n\tcc -o x x.c\n\trm -f *.tmp\n"},
             {"a recipe typed", "all:\n\tcc -o x x.c\n", "Esc Down Alt-I Tab \"echo hi\"",
              "all:\n\tcc -o x x.c\n\t     echo hi\n"},
             {"a character typed into a long line",
              "int a;\nconst char *s = \"" + std::string(180, 'x') + "\";\nint b;\n", "Esc Down Down \"y\"",
              "int a;\nconst char *s = \"" + std::string(65, 'x') + "y" + std::string(114, 'x') + "\";\nint b;\n"},
             {"a word overwritten in UTF-8", licence + "    All rights reserved.\n", "Esc Down Home \"Any\"",
              licence + "    Any rights reserved.\n"},
             {"tab-indented lines copied", "a:\n\tone\n\ttwo\nb:\n", "Esc Down Alt-L Down Alt-L Down Alt-C",
              "a:\n\tone\n\ttwo\nb:\n\tone\n\ttwo\n"},
             {"small letters over a block", "A\n\tB C  \nD\n", "Esc Down Alt-L Alt-S", "A\n\tb c  \nD\n"},
             {"reformat beside untouched lines", "\tkeep\none\ntwo\n\tkeep2\n", "Esc Down Alt-L Down Alt-L Alt-R",
              "\tkeep\n\tone two\n\tkeep2\n"},
             {"typed in insert mode, a line keeps its own line end", "foo bar\r\nbar\n", "Esc Ins End \"Z\"",
              "foo barZ\r\nbar\n"},
             {"F7 makes a line end, the rest keeps its bytes", "\tabcdef  \r\nx\n\n", "Esc End Left*3 F7",
              "\tabc\n\t   def  \r\nx\n\n"},
             {"a form feed ending the last line stays when a line follows", "f\f", "Esc Alt-I \"x\"", "f\f\n    x"},
             {"flowed, a page mark keeps its line end before a typed line", "a\n\f\a\nafter\n", "Esc Down Alt-I \"X\"",
              "a\n\f\a\n    X\nafter\n", test::optionWord({.flow = 1})},
             {"automatic paging", lines(60, "\tline "), "Esc Ctrl-P Enter",
              lines(55, "\tline ") + "\f" + lines(60, "\tline ").substr(lines(55, "\tline ").size())},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edited(c.file, c.keys, c.optionWord), c.result);
    }
}

// A typed character is saved whatever its neighbours are: the same as the
// character it pushed along, the one it overwrote or the blank beside it.
TEST(RoundTrip, TypedCharactersEqualToTheirNeighboursAreSaved) {
    struct Case {
        std::string name, file, keys, result;
    };
    for (const Case& c : {
             Case{"the typo fix: l before l", "    Helo world\n", "Esc Ins Home Right*2 \"l\"", "    Hello world\n"},
             {"two letters before the same letter", "    abc\n", "Esc Ins Home Right \"bb\"", "    abbbc\n"},
             {"t before the t of not", "    Say not give\n", "Esc Ins Home Right*6 \"t\"", "    Say nott give\n"},
             {"a word ending in the letter under the cursor", "    x\n", "Esc Ins Home \"noax\"", "    noaxx\n"},
             {"a blank before a blank", "    a b\n", "Esc Ins Home Right \" \"", "    a  b\n"},
             {"a before aaa", "    aaa\n", "Esc Ins Home \"a\"", "    aaaa\n"},
             {"overwriting a letter with itself and going on", "    abc\n", "Esc Home \"abX\"", "    abX\n"},
             {"Del then the same letter again", "    abc\n", "Esc Ins Home Del \"a\"", "    abc\n"},
             {"blanks typed at a line's end are saved", "a\n", "Esc F2 \"hard break  \"", "a\n    hard break  \n"},
             {"a blank typed over a line's last letter", "    abc\n", "Esc End Left \" \"", "    ab \n"},
             {"blanks that only pad a row are not", "    ab\n", "Esc End \"x\" Backspace", "    ab\n"},
             {"blanks a justified line gains beside its own",
              "    one two three four five six seven eight nine ten eleven\n", "Esc Alt-L Alt-J",
              "    one   two   three   four  five  six  seven  eight   nine   ten   eleven\n"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::PrintToString(edited(c.file, c.keys)), testing::PrintToString(c.result));
    }
}

// Typing in insert mode pushes a row's blanks off its end as word wrap opens
// rows; blanks of the line's own text pushed so stay in it, and one the user
// deleted stays deleted.
TEST(RoundTrip, InsertTypingThatWrapsKeepsTheBlanksNobodyTouched) {
    const std::string text = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do stop.  The end.\n";
    const std::string typed(14, 'x');
    struct Case {
        std::string name, keys, saved;
    };
    for (const Case& c : {
             Case{"two blanks after a full stop", "Esc Ins Home \"" + typed + "\"", "    " + typed + text},
             {"one of them deleted first", "Esc Ins Home Right*69 Del Home \"" + typed + "\"",
              "    " + typed + "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do stop. The end.\n"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edited("    " + text, c.keys, test::optionWord({.flow = 2})), c.saved);
    }
}

// In the ready start a long line's row ends before a blank, which the editor
// is given as a line end of its own. A key that joins the rows or makes a row
// a line of its own (a reformat of the rows or of the first) saves that blank
// and a tab after it as the screen shows them: the blank gone with the row's
// end, the tab a tab only where it still reaches its stop.
TEST(RoundTrip, ARowsEndAndATabAfterItAreSavedAsShown) {
    std::string words;
    for (int i = 0; words.size() < 64; ++i) words += "word" + std::to_string(i) + " ";
    const std::string file = "first\n" + words + "word32 \tord3A more words here\n";
    const std::string reformatted = "first\n    word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 \n";
    struct Case {
        std::string keys, saved;
    };
    for (const Case& c : {
             Case{"Esc Down Alt-L Down Alt-L Alt-R", reformatted + "    word32 ord3A more words here\n"},
             {"Esc Down Alt-L Alt-R", reformatted + "    word32\n  ord3A more words here\n"},
         }) {
        SCOPED_TRACE(c.keys);
        const test::HeadlessEdit e(file, c.keys, test::optionWord(), false, false, 4);
        const std::string saved = e.saved();
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(e.notAsFiled(saved), std::nullopt);
    }
}

// A page mark typed above a tab-indented line goes on that line in the file
// (its form feed and BEL before the tab); the mark shows on a row of its own,
// so the tab counts its stop from after it and stays a tab, as wide as before
// when the file is loaded again.
TEST(RoundTrip, ATabAfterATypedPageMarkStaysATab) {
    const test::HeadlessEdit e("a\n\tb\n", "Esc Alt-P", test::optionWord(), false, false, 4);
    const std::string saved = e.saved();
    EXPECT_EQ(saved, "a\n\f\a\tb\n");
    const staging::StagedText again =
        staging::stageText("f", saved, staging::Encoding::automatic, std::nullopt, true, 4, test::readyRowWidth);
    EXPECT_EQ(again.editorBytes(saved, 0, again.pieceCount()), "a\r\n\f\a    b\r\n");
}

// The tools the saved files are for take them: make runs the recipes, the compiler reads the C.
TEST(RoundTrip, EditedFilesStillBuild) {
    if (std::system("command -v make >/dev/null && command -v cc >/dev/null") != 0) GTEST_SKIP() << "no make or cc";
    const test::TempDir dir;
    const std::string makefile = edited("all:\n\tcc -o x x.c\n", "Esc Down End \" -O2\" Alt-I Tab \"echo hi\"");
    const std::string source =
        edited("int a;\nconst char *s = \"" + std::string(200, 'x') + "\";\n", "Esc Down Down \"y\"");
    const auto check = [&](const std::string& command) {
        return std::system(("cd " + dir.path().string() + " && " + command + " >/dev/null 2>&1").c_str());
    };
    dir.write("Makefile", makefile);
    dir.write("x.c", source);
    EXPECT_EQ(check("make -n"), 0) << makefile;
    EXPECT_EQ(check("cc -fsyntax-only x.c"), 0) << source;
}

// A line end only where the user made one: rows the host cut from one line at
// the load and rows word wrap opened while typing stay one line, whatever is
// typed, deleted or moved inside them; lines end where keys that make lines
// made them, and where the file had them.
TEST(RoundTrip, ALineEndOnlyWhereTheUserAskedForOne) {
    const std::string a(50, 'a'), b(60, 'b'), c(88, 'c');
    const std::string longLine = "x\n" + a + " " + b + " " + c + "\nz\n";
    const std::string paragraph =
        "the quick brown fox jumps over the lazy dog and then the quick brown fox jumps over "
        "the lazy dog again and again";
    struct Case {
        std::string name, file, keys, result;
    };
    for (const Case& k : {
             Case{"typing past the margin goes on in a row of the same line", "first\nsecond line\n",
                  "Esc End \"" + std::string(75, '1') + "\"", "first" + std::string(75, '1') + "\nsecond line\n"},
             {"a paragraph typed with word wrap is one line, single blanks between its words", "a\n",
              "Esc Alt-I \"" + paragraph + "\"", "a\n    " + paragraph + "\n"},
             {"a blank that opens a row is the user's", "a\n", "Esc Alt-I \"" + std::string(74, 'w') + " v\"",
              "a\n    " + std::string(74, 'w') + " v\n"},
             {"a row deleted from a long line leaves the rest one line", longLine, "Esc Down Down F5",
              "x\n" + a + " " + b.substr(0, 27) + c.substr(44) + "\nz\n"},
             {"the last row of a long line deleted: its line end stays", longLine, "Esc Down Down Down F5",
              "x\n" + a + " " + b + " " + c.substr(0, 44) + "\nz\n"},
             {"F7 inside a long line makes a line end there", longLine, "Esc Down Down Right*10 F7",
              "x\n" + a + " " + b.substr(0, 41) + "\n" + std::string(14, ' ') + b.substr(41) + " " + c + "\nz\n"},
             {"two rows of a long line copied are one line ending its own", longLine,
              "Esc Down Down Alt-L Down Alt-L Down Down Alt-C", longLine + b.substr(27) + " " + c + "\n"},
             {"typed and deleted inside rows of a long line", longLine, "Esc Down Down \"Q\" Down Del",
              "x\n" + a + " " + b.substr(0, 31) + "Q" + b.substr(32) + " " + c.substr(0, 45) + c.substr(46) + "\nz\n"},
             {"Backspace at the start of a row of a long line joins nothing", longLine, "Esc Down Down Down Backspace",
              longLine},
         }) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(edited(k.file, k.keys, test::optionWord({.flow = 2})), k.result);
    }
}

// Line ends next to each other read back as the lines the user saw: the
// fewest bytes that differ from the file's are written.
TEST(RoundTrip, LineEndsReadBackAsWritten) {
    struct Case {
        std::string name, file, keys, result;
    };
    for (const Case& k : {
             Case{"a lone CR before an empty line's LF: a CR before that LF", "a\rX\n\nc\n", "Esc Down F5",
                  "a\r\r\nc\n"},
             {"a new line after a lone CR", "a\rb\nc\n", "Esc F2", "a\r\r\nb\nc\n"},
             {"an empty line copied next to itself", "one\n\ntwo\n", "Esc Down Alt-L Alt-L Alt-C", "one\n\n\ntwo\n"},
             {"a form feed starting a line, the line before deleted", "a\n\f\nb\n", "Esc F5", "\f\nb\n"},
             {"a form feed starting a line, the line before edited", "a\n\f\nb\n", "Esc End \"Z\"", "a    Z\n\f\nb\n"},
             {"a last line of form feeds, a line deleted", "a\nb\n\f", "Esc F5", "b\n\f"},
             {"a last line of form feeds, the line before edited", "a\nb\n\f", "Esc Down End \"Z\"", "a\nb    Z\n\f"},
             {"a last page mark and form feed without a line end, a line before edited", "x\n\f\a\f", "Esc End \"Z\"",
              "x    Z\n\f\a\f"},
             {"the same before ^Z", "x\n\f\a\f\x1A", "Esc End \"Z\"", "x    Z\n\f\a\f\x1A"},
             {"F2 after a last line without a line end makes that line's end", "a\nb", "Esc Down F2", "a\nb\n"},
             {"F7 at the end of a last line without a line end", "a\nb", "Esc Down End F7", "a\nb\n"},
             {"F2 F2 after a last line without a line end", "a\nb", "Esc Down F2 F2", "a\nb\n\n"},
             {"F2 after a last line without a line end, before the ^Z the file ends with", "a\nb\x1A\x1A",
              "Esc Down F2", "a\nb\n\x1A\x1A"},
             {"F2 after a last line with a line end", "a\nb\n", "Esc Down F2", "a\nb\n\n"},
             {"F2 after a last line of trailing blanks without a line end", "a\nb  ", "Esc Down F2", "a\nb  \n"},
             {"F7 inside a last line without a line end", "a\n    bc", "Esc Down Home Right F7", "a\n    b\n     c"},
             {"a byte-order mark is the file's, not its first line's",
              "\xEF\xBB\xBF"
              "a\nb\n",
              "Esc F5",
              "\xEF\xBB\xBF"
              "b\n"},
             {"a byte-order mark takes no cell",
              "\xEF\xBB\xBF"
              "a\nb\n",
              "Esc \"Z\"",
              "\xEF\xBB\xBF"
              "a   Z\nb\n"},
         }) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(edited(k.file, k.keys), k.result);
    }
}

std::string randomFile(std::mt19937& rng) {
    static const char* const parts[] = {"\t", "    ", "word ", "x", "\xC2\xA9", "\xE2\x80\x9C", "\f", "  ", "end"};
    static const char* const lineEnds[] = {"\n", "\n", "\r\n", "\r"};
    std::string file;
    for (int line = std::uniform_int_distribution(1, 30)(rng); line > 0; --line) {
        for (int n = std::uniform_int_distribution(0, 6)(rng); n > 0; --n) file += parts[rng() % std::size(parts)];
        if (rng() % 8 == 0) file += std::string(std::uniform_int_distribution(70, 170)(rng), 'l');
        file += lineEnds[rng() % std::size(lineEnds)];
    }
    return file;
}

std::string randomKeys(std::mt19937& rng) {
    static const char* const keys[] = {
        "Down",  "Down",  "Up",  "End",  "Home",  "Right",   "Left",         "F5",    "Alt-L",     "Alt-M", "Alt-C",
        "Alt-D", "Alt-U", "F7",  "F2",   "Alt-I", "Alt-A",   "Alt-P",        "Del",   "Backspace", "Ins",   "Enter",
        "Alt-S", "Alt-R", "Tab", "PgDn", "\"x\"", "\"ab \"", "Ctrl-P Enter", "Alt-X", "F6"};
    std::string script = "Esc";
    for (int n = std::uniform_int_distribution(1, 25)(rng); n > 0; --n)
        script += std::string(" ") + keys[rng() % std::size(keys)];
    return script;
}

// Typing, deleting characters and word wrap never add or take a line end:
// the saved file has its own and one for each key that makes a line.
TEST(RoundTrip, LineEndsAreTheFilesAndTheOnesKeysMade) {
    static const char* const editing[] = {"Down",
                                          "Up",
                                          "End",
                                          "Home",
                                          "Right",
                                          "Left",
                                          "Del",
                                          "Backspace",
                                          "Ins",
                                          "Tab",
                                          "\"x\"",
                                          "\"ab \"",
                                          "\"a long run of words typed past the margin\"",
                                          "Alt-W",
                                          "F6"};
    static const char* const makers[] = {"F2", "F7", "Alt-I", "Alt-A"};
    std::mt19937 rng(32);
    for (int run = 0; run < 60; ++run) {
        std::string file = randomFile(rng);
        std::erase(file, '\f');
        if (file.back() != '\n' && file.back() != '\r') file += '\n';
        std::string keys = "Esc";
        int made = 0;
        bool enterMakes = false;
        for (int n = std::uniform_int_distribution(1, 30)(rng); n > 0; --n) {
            const unsigned pick = rng() % 20;
            if (pick < 4) {
                keys += std::string(" ") + makers[pick];
                ++made;
            } else if (pick == 4) {
                keys += " Alt-X";
                enterMakes = !enterMakes;
            } else if (pick == 5) {
                keys += " Enter";
                made += enterMakes;
            } else {
                keys += std::string(" ") + editing[rng() % std::size(editing)];
            }
        }
        SCOPED_TRACE(testing::PrintToString(file) + " " + keys);
        EXPECT_EQ(saved_checks::lineEndsIn(edited(file, keys, test::optionWord({.flow = 2}))),
                  saved_checks::lineEndsIn(file) + made);
    }
}

// Random files and random edits: every line the keys never touched comes back
// whole, with its line end, in the order the editor shows it.
TEST(RoundTrip, UntouchedLinesSurviveRandomEdits) {
    std::mt19937 rng(20);
    std::size_t untouched = 0;
    for (int run = 0; run < 60; ++run) {
        const std::string file = randomFile(rng), keys = randomKeys(rng);
        SCOPED_TRACE(testing::PrintToString(file) + " " + keys);
        const Edit e = edit(file, keys);
        EXPECT_EQ(saved_checks::missingUntouchedLine(e.saved, e.untouched), std::nullopt)
            << testing::PrintToString(e.saved);
        untouched += e.untouched.size();
    }
    EXPECT_GT(untouched, 300u);  // the check had lines to check
}

// Random files of a few letters and blanks, random edits that type what
// stands around the cursor (double letters, blanks before blanks): every line
// of the saved file reads as the line the editor filed, the lines the keys
// reached too.
TEST(RoundTrip, EveryLineReadsAsFiledAfterRandomEdits) {
    static const char* const keys[] = {"Down",  "Up",       "End",       "Home",  "Right", "Right",  "Left",
                                       "Ins",   "Del",      "Backspace", "F2",    "F7",    "F5",     "Alt-I",
                                       "Enter", "Tab",      "\"a\"",     "\"a\"", "\" \"", "\"aa\"", "\"  \"",
                                       "\"b\"", "\"ab a\"", "Alt-L",     "Alt-C", "Alt-M", "Alt-R"};
    static const char* const parts[] = {"a", "aa", "b", " ", "  ", "\t", "ab "};
    std::mt19937 rng(37);
    for (int run = 0; run < 80; ++run) {
        std::string file;
        for (int line = std::uniform_int_distribution(1, 8)(rng); line > 0; --line) {
            for (int n = std::uniform_int_distribution(0, 8)(rng); n > 0; --n) file += parts[rng() % std::size(parts)];
            if (rng() % 6 == 0) file += std::string(std::uniform_int_distribution(70, 100)(rng), 'a');
            file += rng() % 3 ? "\n" : "\r\n";
        }
        std::string script = "Esc";
        for (int n = std::uniform_int_distribution(1, 30)(rng); n > 0; --n)
            script += std::string(" ") + keys[rng() % std::size(keys)];
        SCOPED_TRACE(testing::PrintToString(file) + " " + script);
        const Edit e = edit(file, script, run % 2 ? test::optionWord({.flow = 2}) : test::optionWord());
        EXPECT_EQ(e.notAsFiled, std::nullopt);
    }
}

// The image as loaded is taken record by record only when wanted, long after
// the load: however the session went on (edits, undo), it is the image a
// session that changed nothing takes.
TEST(RoundTrip, TheImageAsLoadedIsTheSameHoweverTheSessionGoesOn) {
    std::mt19937 rng(21);
    for (int run = 0; run < 30; ++run) {
        const std::string file = randomFile(rng), keys = randomKeys(rng) + (run % 3 == 0 ? " Ctrl-Z" : "");
        SCOPED_TRACE(testing::PrintToString(file) + " " + keys);
        const staging::StagedText staged =
            staging::stageText("f", file, staging::Encoding::automatic, std::nullopt, true);
        const auto loadedAfter = [&](const std::string& script) {
            editing::EditSession session(staged, "FILE.TXT", true, launch::buildTail({"FILE.TXT", test::optionWord()}));
            launch::UndoHistory history;
            launch::ScriptedKeys typed(launch::parseKeyScript(script + " F9"));
            session.run(history, typed);
            return session.shadow().loadedImage();
        };
        const origins::Image unchanged = loadedAfter("");
        EXPECT_FALSE(unchanged.empty());
        EXPECT_TRUE(loadedAfter(keys) == unchanged);
    }
}

// The cells of a table row, each without its backticks.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    for (std::size_t at = 1, bar = 0; (bar = row.find('|', at)) != std::string::npos; at = bar + 1) {
        std::string cell = row.substr(at, bar - at);
        cell = cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') - cell.find_first_not_of(' ') + 1);
        if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
    }
    return cells;
}

// Every row of the rebuild's rules in docs/origins.md: the file, the keys and
// F9 give the bytes the row names.
TEST(RoundTrip, TheRebuildRulesAsDocumented) {
    int rows = 0;
    for (const std::string& line : test::sourceLines("docs/origins.md")) {
        if (!line.starts_with("| ") || line.starts_with("| Rule")) continue;
        const std::vector<std::string> cells = cellsOf(line);
        ASSERT_EQ(cells.size(), 5u) << line;
        SCOPED_TRACE(cells[0]);
        const auto optionWord = static_cast<std::uint16_t>(std::stoul(cells[3], nullptr, 16));
        EXPECT_EQ(testing::PrintToString(edited(test::unescaped(cells[1]), cells[2], optionWord)),
                  testing::PrintToString(test::unescaped(cells[4])));
        ++rows;
    }
    EXPECT_GE(rows, 10);
}

}  // namespace

namespace {

struct Example {
    std::string name, file, keys, saved;
    bool operator==(const Example&) const = default;
    friend void PrintTo(const Example& e, std::ostream* out) {
        *out << testing::PrintToString(e.name) << " " << testing::PrintToString(e.file) << " " << e.keys << " "
             << testing::PrintToString(e.saved);
    }
};

// A name as it reads inside a sentence (the man page's begin with a capital).
std::string lowerFirst(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// The README's table of examples: what F9 saves after some keys.
std::vector<Example> readmeExamples() {
    std::vector<Example> examples;
    bool inTable = false;
    for (const std::string& line : test::sourceLines("README.md")) {
        if (line.starts_with("| Example |")) inTable = true;
        if (!inTable || line.starts_with("| Example |") || line.starts_with("|---")) continue;
        if (!line.starts_with("| ")) break;
        const std::vector<std::string> cells = cellsOf(line);
        if (cells.size() != 4) return {};
        examples.push_back({lowerFirst(cells[0]), test::unescaped(cells[1]), cells[2], test::unescaped(cells[3])});
    }
    return examples;
}

// The man page's: under EXAMPLES, .TP, the name, then file, keys and saved lines without fill.
std::vector<Example> manExamples() {
    const std::vector<std::string> lines = test::sourceLines("docs/ched.1");
    const auto after = [](const std::string& line, const std::string& label) {
        return line.starts_with(label) ? test::roffText(line.substr(label.size())) : std::string("?");
    };
    std::vector<Example> examples;
    for (std::size_t i = 0; i + 5 < lines.size(); ++i) {
        if (lines[i] != ".TP" || lines[i + 2] != ".nf") continue;
        examples.push_back({lowerFirst(test::roffText(lines[i + 1])), test::unescaped(after(lines[i + 3], "file:  ")),
                            after(lines[i + 4], "keys:  "), test::unescaped(after(lines[i + 5], "saved: "))});
    }
    return examples;
}

// The README and the man page show the same examples, and `ched FILE` with
// its default options and the classic start saves what they say.
TEST(RoundTrip, TheExamplesOfTheReadmeAndTheManPage) {
    const std::vector<Example> examples = readmeExamples();
    ASSERT_GE(examples.size(), 5u);
    EXPECT_EQ(manExamples(), examples);
    const cli::EditOptions defaults;
    const auto optionWord =
        static_cast<std::uint16_t>(std::stoul(defaults.colour, nullptr, 16) << 8 | defaults.flow << 3);
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(testing::PrintToString(edited(e.file, e.keys, optionWord)), testing::PrintToString(e.saved));
    }
}

}  // namespace
