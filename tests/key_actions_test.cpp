// The keys of `ched FILE` by what they do: bound to actions in the settings
// (a key of one's own, or another editor's habits), a key that does nothing
// saying what does, and the help page written from the table, which the man
// page names too.
#include <gtest/gtest.h>

#include <fstream>

#include "console/key_words.h"
#include "launch/key_actions.h"
#include "launch/key_script.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct Typed {
    std::string saved, shown;  // the file after the keys (and F9, when given), and all ched drew
    int exitCode = -1;
};

// Runs `ched f.txt` in the ready start with the settings file given, sends
// the strokes one at a time (then F9 when asked), and waits for it to end.
Typed typed(const std::string& settings, const std::string& file, const std::vector<std::string>& strokes,
            bool f9 = true) {
    test::TempDir dir, config;
    fs::create_directories(config.path() / "ched");
    std::ofstream(config.path() / "ched" / "settings.toml") << settings;
    const fs::path path = dir.write("f.txt", file);
    test::PtyChed ched({path}, 25, 80, {"XDG_CONFIG_HOME=" + config.path().string()});
    EXPECT_TRUE(ched.waitFor());
    for (const std::string& stroke : strokes) ched.type(stroke);
    if (f9) ched.type(test::keys::f9);
    const test::PtyOutcome outcome = ched.finish(5000);
    return {dir.read("f.txt"), outcome.output, outcome.exitCode};
}

TEST(KeyActions, KeysAreBoundToActionsByName) {
    struct Case {
        std::string what, settings;
        std::vector<std::string> strokes;
        std::string saved;
        bool f9 = true;
    };
    const Case cases[] = {
        {"a key of one's own", "[keys]\n\"Ctrl-T\" = \"delete-line\"\n", {"\x14", "X"}, "Xtwo\n"},
        {"nano's Ctrl-K, Ctrl-A and Ctrl-E", "keys = \"nano\"\n", {"\x0b", "\x05!", "\x01<"}, "<two!\n"},
        {"nano's Ctrl-O saves and Ctrl-X then ends", "keys = \"nano\"\n", {"X", "\x0f", "\x18"}, "Xone\ntwo\n", false},
        {"Ctrl-X asks to save a changed text: y saves", "keys = \"nano\"\n", {"X", "\x18", "y"}, "Xone\ntwo\n", false},
        {"and n ends without saving", "keys = \"nano\"\n", {"X", "\x18", "n"}, "one\ntwo\n", false},
    };
    for (const Case& c : cases) {
        const Typed t = typed(c.settings, "one\ntwo\n", c.strokes, c.f9);
        EXPECT_EQ(t.saved, c.saved) << c.what;
        EXPECT_EQ(t.exitCode, 0) << c.what;
    }
}

// Ctrl-F finds from the cursor on, offers the text it found last, and goes on
// from the file's start past its end; F10 finds again.
TEST(KeyActions, CtrlFFindsOnPastTheEnd) {
    const std::string file = "alpha\nbeta target\ngamma target\n";
    const Typed t = typed("", file, {"\x06target\r", "X", "\x06\r", "Y", "\x06\r", "Z", "\x1b[21~", "!"});
    EXPECT_EQ(t.saved, "alpha\nbeta XZtarget\ngamma Y!target\n");
    EXPECT_NE(t.shown.find("Search wrapped"), std::string::npos);
    const Typed missing = typed("", file, {"\x06nowhere\r", "X"});
    EXPECT_EQ(missing.saved, "X" + file);
    EXPECT_NE(missing.shown.find("Not found: nowhere"), std::string::npos);
}

// In Ctrl-F's and Ctrl-R's question Alt-C matches case and Alt-W whole words
// only, and the question says which are on; a find with them that finds
// nothing leaves the cursor where it was.
TEST(KeyActions, FindAndReplaceMatchCaseAndWholeWords) {
    const std::string altC =
                          "\x1b"
                          "c",
                      altW =
                          "\x1b"
                          "w",
                      right = "\x1b[C";
    struct Case {
        std::string what, file;
        std::vector<std::string> strokes;
        std::string saved, said;
    };
    const Case cases[] = {
        {"match case",
         "x The theme\nthe end\n",
         {"\x06", altC, "the\r", "X"},
         "x The Xtheme\nthe end\n",
         "[match case]:"},
        {"whole words",
         "x theme The\nthe end\n",
         {"\x06", altW, "the\r", "X"},
         "x theme XThe\nthe end\n",
         "[whole words]:"},
        {"both, past the file's end",
         "a the\nThe theme\n",
         {right, right, right, "\x06", altC, altW, "the\r", "X"},
         "a Xthe\nThe theme\n",
         "Search wrapped"},
        {"nothing found: the cursor stays",
         "ab other\n",
         {right, right, "\x06", altW, "oth\r", "X"},
         "abX other\n",
         "Not found: oth [whole words]"},
        {"a replace", "The the THE then\n", {"\x12", altC, "the\r", "X\r", "a"}, "The X THE Xn\n", "2 times"},
    };
    for (const Case& c : cases) {
        const Typed t = typed("", c.file, c.strokes);
        EXPECT_EQ(t.saved, c.saved) << c.what;
        EXPECT_NE(t.shown.find(c.said), std::string::npos) << c.what;
    }
}

// Ctrl-R replaces from the file's first line, asking at each match: y
// replaces, n skips, a replaces the rest, Esc stops; the replacements are one
// step to undo, and every byte around them stays.
TEST(KeyActions, CtrlRReplacesAskingAtEachMatch) {
    const std::string file = "foo bar foo\n\tbaz Foo\nfoo\n";
    struct Case {
        std::string what;
        std::vector<std::string> strokes;
        std::string saved, said;  // said: the message's end, drawn where it differs from the question
    };
    const Case cases[] = {
        {"y, n, y, Esc",
         {"\x12"
          "foo\r",
          "XY\r", "y", "n", "y", "\x1b"},
         "XY bar foo\n\tbaz XY\nfoo\n",
         "2 times"},
        {"a replaces the rest",
         {"\x12"
          "foo\r",
          "XY\r", "n", "a"},
         "foo bar XY\n\tbaz XY\nXY\n",
         "3 times"},
        {"Esc stops",
         {"\x12"
          "foo\r",
          "XY\r", "y", "\x1b"},
         "XY bar foo\n\tbaz Foo\nfoo\n",
         "1 time"},
        {"an empty replacement deletes", {"\x12 foo\r", "\r", "a"}, "foo bar\n\tbaz\nfoo\n", "2 times"},
        {"one step to undo",
         {"\x12"
          "foo\r",
          "XY\r", "a", "\x1a"},
         file,
         "4 times"},
        {"nothing to replace",
         {"\x12"
          "nowhere\r",
          "XY\r"},
         file,
         "Not found: nowhere"},
    };
    for (const Case& c : cases) {
        const Typed t = typed("", file, c.strokes);
        EXPECT_EQ(t.saved, c.saved) << c.what;
        EXPECT_NE(t.shown.find(c.said), std::string::npos) << c.what;
    }
}

// The mouse, asked of the terminal and given back: a click puts the cursor on
// the cell (the text's first line on the terminal's third row, after the
// border's column), a double click marks the line, the wheel moves three rows.
TEST(KeyActions, TheMouseMovesTheCursor) {
    const std::string file = "abcdef\nghijkl\nmno\n", click = "\x1b[<0;5;4M", release = "\x1b[<0;5;4m";
    struct Case {
        std::string what;
        std::vector<std::string> strokes;
        std::string saved;
    };
    const Case cases[] = {
        {"a click", {click, release, "X"}, "abcdef\nghiXjkl\nmno\n"},
        {"a double click marks the line",
         {click, release, click, release,
          "\x1b"
          "d"},
         "abcdef\nmno\n"},
        {"the wheel", {"\x1b[<65;1;1M", "X"}, "abcdef\nghijkl\nXmno\n"},
        {"outside the text nothing", {"\x1b[<0;79;25M", "X"}, "X" + file},
    };
    for (const Case& c : cases) {
        const Typed t = typed("", file, c.strokes);
        EXPECT_EQ(t.saved, c.saved) << c.what;
        EXPECT_NE(t.shown.find("\x1b[?1000h\x1b[?1006h"), std::string::npos) << c.what;
        EXPECT_NE(t.shown.find("\x1b[?1006l\x1b[?1000l"), std::string::npos) << c.what;
    }
    const Typed off = typed("no-mouse = true\n", file, {click, "X"});
    EXPECT_EQ(off.saved, "X" + file);
    EXPECT_EQ(off.shown.find("\x1b[?1000h"), std::string::npos);
}

// A key that does nothing says what does, and types nothing.
TEST(KeyActions, AKeyThatDoesNothingSaysWhatDoes) {
    const Typed t = typed("", "one\n", {"\x18", "\x17", "\x14", "X"});
    EXPECT_EQ(t.saved, "Xone\n");
    for (const std::string said : {"Ctrl-X: F9 saves and ends, F4 quits", "W: Ctrl-F finds", "T does nothing here"})
        EXPECT_NE(t.shown.find(said), std::string::npos) << said;
}

// F1 shows ched's keys (with those the settings bound), any key then the
// editor's own help, Esc the text again; the file's name and the keys to
// begin with are on the message row of a terminal with no row for a title,
// and the terminal's window is named for the file.
TEST(KeyActions, TheUserIsToldWhatDoesWhat) {
    const Typed paged = typed("keys = \"nano\"\n", "one\n", {test::keys::f1, test::keys::esc, "X"});
    EXPECT_EQ(paged.saved, "Xone\n");
    for (const std::string shown :
         {"ched's keys", "F5,Ctrl-K", "delete the line", "Ctrl-X", "end, asking to save", "f.txt   F1 help"})
        EXPECT_NE(paged.shown.find(shown), std::string::npos) << shown;
    const Typed helped = typed("", "one\n", {test::keys::f1, "x", test::keys::esc, test::keys::esc}, false);
    EXPECT_NE(helped.shown.find("FUNCTION KEYS"), std::string::npos) << "the editor's own help after the page";
}

// The man page names every action of the key table, with its key.
TEST(KeyActions, TheManPageNamesEveryAction) {
    std::string page;
    for (const std::string& line : test::sourceLines("docs/ched.1")) page += test::roffText(line) + "\n";
    for (const launch::KeyAction& action : launch::keyActions()) {
        EXPECT_NE(page.find(std::string(action.name)), std::string::npos) << action.name;
        if (action.key != console::keys::exitAsking) {
            EXPECT_NE(page.find(launch::keyName(action.key)), std::string::npos) << action.name;
        }
    }
}

}  // namespace
