// The settings file, and the modes it asks for reached with the editor's own keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "cli/settings.h"
#include "console/key_words.h"
#include "launch/start_modes.h"
#include "support.h"

namespace {

struct Loaded {
    cli::EditOptions options;
    std::vector<std::string> problems;
};

// Writes the TOML as settings.toml in a fresh temporary directory and loads it into default
// options.
Loaded load(const std::string& toml) {
    test::TempDir dir;
    Loaded loaded;
    loaded.problems = cli::loadSettings(dir.write("settings.toml", toml), loaded.options);
    // Cuts each message up to and including ".toml:", leaving "LINE: what" for the comparisons
    // below.
    for (std::string& problem : loaded.problems) problem.erase(0, problem.find(".toml:") + 6);  // LINE: what
    return loaded;
}

TEST(Settings, OptionsAreTakenAndBadLinesNamed) {
    const Loaded good = load(
        "colour = \"0x17\"\nflow = 0\nwindow = \"1,1,20,60\"\nesc-delay = 50\neol = \"crlf\"\n"
        "encoding = \"utf8\"\nreverse = true\n[start]\ninsert = true\non-text = true\n"
        "left-margin = 1\nkeys = \"alt-w\"\n");
    EXPECT_EQ(good.problems, std::vector<std::string>{});
    EXPECT_EQ(good.options.colour, "0x17");
    EXPECT_EQ(good.options.flow, 0);  // word wrap while typing turned off
    EXPECT_EQ(good.options.window, "1,1,20,60");
    EXPECT_EQ(good.options.escDelayMs, 50);
    EXPECT_EQ(good.options.eol, "crlf");
    EXPECT_EQ(good.options.encoding, "utf8");
    EXPECT_TRUE(good.options.reverse);
    EXPECT_EQ(good.options.start.insert, true);
    EXPECT_EQ(good.options.start.onText, true);
    EXPECT_EQ(good.options.start.leftMargin, 1);
    // A key name given as text is turned into its key word.
    EXPECT_EQ(good.options.startKeys, std::vector<std::uint16_t>{console::keys::alt('w')});
    // The classic start: a word of its own, or a flag beside a [start] table.
    EXPECT_TRUE(load("start = \"classic\"\n").options.classic);
    const Loaded classicInsert = load("classic = true\ntab-width = 4\n[start]\ninsert = true\n");
    EXPECT_TRUE(classicInsert.options.classic && classicInsert.options.start.insert == true);
    EXPECT_EQ(classicInsert.options.tabWidth, 4);
    // Keys bound to actions by name, and another editor's habits.
    const Loaded bound = load("[keys]\n\"Ctrl-K\" = \"delete-line\"\n\"alt-q\" = \"save-and-end\"\n");
    EXPECT_EQ(bound.problems, std::vector<std::string>{});
    EXPECT_EQ(bound.options.keys, (launch::KeyBindings{{console::keys::ctrl('k'), console::keys::f5},
                                                       {console::keys::alt('q'), console::keys::f9}}));
    // The "nano" preset binds Ctrl-X to the asking exit and Ctrl-O to Ctrl-S.
    const Loaded nano = load("keys = \"nano\"\n");
    EXPECT_EQ(nano.options.keys.at(console::keys::ctrl('x')), console::keys::exitAsking);
    EXPECT_EQ(nano.options.keys.at(console::keys::ctrl('o')), console::keys::ctrl('s'));

    struct Case {
        std::string toml;
        std::string problem;  // starts with the line number
    } cases[] = {
        {"flow = 4\ncolr = 1\n", "2: unknown setting colr"},
        {"\nflow = 40\n", "2: flow: flow must be 0 to 31"},
        {"window = \"1,1,3,10\"\n", "1: window: --window 1,1,3,10 is not a window"},
        {"eol = \"cr\"\n", "1: eol: --eol must be lf or crlf"},
        {"start = \"fast\"\n", "1: start: wants \"ready\" or \"classic\""},
        {"tab-width = 20\n", "1: tab-width: the tab width must be 2 to 16"},
        {"esc-delay = \"fast\"\n", "1: esc-delay: wants a whole number"},
        {"flow = 2.5e0\n", "1: flow: wants a whole number"},
        {"[start]\ninsert = 1\n", "2: start.insert: wants true or false"},
        {"[start]\n\nkeys = \"F99\"\n", "3: start.keys: "},
        {"flow = 2\nflow = [\n", "2: "},  // not TOML: nothing is taken
        {"colour = \"" + std::string(60000, 'x') + "\"\n",
         "1: colour: --colour: bad number: " + std::string(32, 'x') + "... (60000 characters)"},
        {std::string(5000, 'k') + " = 1\n", "1: unknown setting " + std::string(32, 'k') + "... (5000 characters)"},
        {"[start]\nkeys = \"" + std::string(3000, 'Q') + "\"\n", "2: start.keys: unknown key: QQQ"},
        {"[keys]\n\"Ctrl-Q\" = \"dellete-line\"\n", "2: keys.Ctrl-Q: unknown action dellete-line"},
        {"[keys]\n\n\"Hyper-Q\" = \"save\"\n", "3: keys.Hyper-Q: unknown key Hyper-Q"},
        {"keys = \"emacs\"\n", "1: keys: no keys of emacs"},
    };
    // Each bad file gives exactly one problem, and it begins with the line number.
    for (const Case& c : cases) {
        const Loaded bad = load(c.toml);
        ASSERT_EQ(bad.problems.size(), 1u) << c.toml;
        // Long names and values are cut to 32 characters followed by their full length.
        EXPECT_LT(bad.problems[0].size(), 200u) << "a bad value is quoted short";
        EXPECT_TRUE(bad.problems[0].starts_with(c.problem)) << bad.problems[0];
        EXPECT_EQ(bad.options.flow, c.toml.starts_with("flow = 4\ncolr") ? 4 : 2) << c.toml;  // else the default
        // A bad [start] value leaves insert unset rather than false.
        EXPECT_EQ(bad.options.start.insert, std::nullopt) << c.toml;
    }
    // An empty file is valid and raises nothing.
    EXPECT_EQ(load("").problems, std::vector<std::string>{});

    test::TempDir dir;  // a settings file that cannot be read is named, not fatal
    // A directory at the file's path makes it unreadable as a file.
    std::filesystem::create_directory(dir.path() / "settings.toml");
    cli::EditOptions options;
    const std::vector<std::string> unread = cli::loadSettings(dir.path() / "settings.toml", options);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_NE(unread[0].find("cannot be read"), std::string::npos) << unread[0];
}

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// A file no settings file would be is left out whole with one line, at once:
// too deep for the parser's recursion, too large, or no regular file at all
// (a device that never ends, a FIFO no one writes).
TEST(Settings, AHostileFileIsLeftOutAtOnce) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string problem;  // after "settings.toml"
    };
    // text writes the TOML as given, linkTo makes a symlink to a device, and fifo makes a FIFO
    // with mode 0600 that no one opens for writing.
    const auto text = [](std::string toml) {
        return [toml](const std::filesystem::path& file) { std::ofstream(file) << toml; };
    };
    const auto linkTo = [](const char* device) {
        return [device](const std::filesystem::path& file) { std::filesystem::create_symlink(device, file); };
    };
    const auto fifo = [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); };
    const std::string notRegular = ": cannot be read (not a regular file); no settings taken";
    // A key 300,000 deep is about 600,000 bytes, so the 64 KiB size check refuses it first, with
    // no line number. At 20,000 deep it is about 40,000 bytes and passes the size check, so the
    // depth check names the line. The 3,000 comment lines of 27 bytes come to 81,000 bytes.
    const Case cases[] = {
        {"a dotted key 300,000 deep", text("a" + repeated(".a", 300000) + " = 1\n"), ": larger than 64 KiB"},
        {"a table header as deep", text("[a" + repeated(".a", 300000) + "]\n"), ": larger than 64 KiB"},
        {"a dotted key 20,000 deep", text("a" + repeated(".a", 20000) + " = 1\n"), ":1: nested deeper than 32"},
        {"a table header as deep", text("flow = 4\n[a" + repeated(".a", 20000) + "]\n"), ":2: nested deeper than 32"},
        {"nested arrays", text("flow = " + repeated("[", 20000) + repeated("]", 20000) + "\n"), ":1: nested deeper"},
        {"nested inline tables", text("flow = " + repeated("{a=", 10000) + "1" + repeated("}", 10000) + "\n"),
         ":1: nested deeper"},
        {"more than 64 KiB", text("flow = 4\n" + repeated("# a comment of some length\n", 3000)),
         ": larger than 64 KiB; no settings taken"},
        {"a link to /dev/zero", linkTo("/dev/zero"), notRegular},
        {"a link to /dev/urandom", linkTo("/dev/urandom"), notRegular},
        {"a FIFO without a writer", fifo, notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path file = dir.path() / "settings.toml";
        c.make(file);
        cli::EditOptions options;
        const std::vector<std::string> problems = cli::loadSettings(file, options);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].starts_with("settings.toml" + c.problem)) << problems[0];
        // Nothing at all is taken from a refused file, not even the valid flow = 4 line.
        EXPECT_EQ(options.flow, cli::EditOptions{}.flow);
    }
    // Dots and brackets in comments and strings are no nesting.
    const Loaded fine = load("flow = 4 # [[[[.....\nwindow = \"[[[.....]]]\"\n[start]\nkeys = '''{{{{{....'''\n");
    EXPECT_EQ(fine.options.flow, 4);
    ASSERT_EQ(fine.problems.size(), 2u) << "the window and the keys are read, and are no good";
}

// The session fields compared after the start keys have run.
struct Modes {
    int insert, enter, command, tabs, left, right, stops;
    bool operator==(const Modes&) const = default;
};

// The modes after the keys startModeKeys plans for the editor's state at its first key wait.
Modes startedIn(const std::string& file, const launch::StartModes& wanted) {
    // Two runs: the first asks startModeKeys for a plan at the first key wait, and the second
    // replays those keys. Each wait overwrites modes, so the result is the state at the last wait.
    std::vector<std::uint16_t> keys;
    bool first = true;
    test::runEditor({file, "", test::optionWord(), test::corner(1, 1), test::corner(25, 80),
                     [&](const editor::Session& s, editor::Cursor) {
                         if (first) keys = launch::startModeKeys(s, wanted);
                         first = false;
                     }});
    Modes modes{};
    test::runEditor({file, "", test::optionWord(), test::corner(1, 1), test::corner(25, 80),
                     [&](const editor::Session& s, editor::Cursor) {
                         // In command mode the text margins are kept aside in savedMargins, so
                         // those are read instead.
                         const int left = s.commandMode ? s.savedMargins.leftMargin : s.leftMargin;  // text mode's
                         const int right = s.commandMode ? s.savedMargins.rightMargin : s.rightMargin;
                         modes = {s.insertMode, s.enterMode, s.commandMode, s.tabsMode, left, right, s.tabCount};
                     },
                     keys});
    return modes;
}

TEST(Settings, StartModesAreReachedFromWhereTheEditorBegins) {
    struct Case {
        std::string file;
        launch::StartModes wanted;
        Modes modes;
    } cases[] = {
        {"text\r\n", {}, {0, 0, 1, 0, 5, 75, 15}},                                              // as the editor begins
        {"text\r\n", {true, true, true, std::nullopt, std::nullopt}, {1, 1, 0, 0, 5, 75, 15}},  // insert, ENTER, text
        {"", {true, true, true, std::nullopt, std::nullopt}, {1, 1, 0, 0, 5, 75, 15}},  // an empty text begins so
        {"", {false, false, false, std::nullopt, std::nullopt}, {0, 0, 1, 0, 5, 75, 15}},
        {"text\r\n", {std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt}, {0, 0, 1, 0, 1, 75, 15}},
        {"text\r\n", {true, std::nullopt, true, 1, std::nullopt}, {1, 0, 0, 0, 1, 75, 15}},
        {"", {std::nullopt, std::nullopt, std::nullopt, 10, std::nullopt}, {0, 1, 0, 0, 10, 75, 14}},
        // Even stops: L, a T every so many columns while the 15 marks last, R on the last column.
        {"text\r\n", {true, true, true, 1, 8}, {1, 1, 0, 0, 1, 78, 11}},
        {"text\r\n", {true, true, true, 1, 4}, {1, 1, 0, 0, 1, 78, 15}},
        {"text\r\n", {std::nullopt, std::nullopt, true, 5, 8}, {0, 0, 0, 0, 5, 78, 11}},
        // A right margin: R there, no stop after it.
        {"text\r\n", {true, true, true, 1, 8, 40}, {1, 1, 0, 0, 1, 40, 6}},
        {"text\r\n",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 40},
         {0, 0, 1, 0, 5, 40, 8}},
    };
    for (const Case& c : cases)  // with the border, screen column n is the window's column n
        EXPECT_EQ(startedIn(c.file, c.wanted), c.modes) << testing::PrintToString(c.file);
}

}  // namespace
