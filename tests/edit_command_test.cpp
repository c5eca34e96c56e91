// `ched FILE` end to end in a pseudo-terminal, under real faults: other programs,
// other users, read-only files, full disks, size limits and signals.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "app/edit_command.h"
#include "editing/edit_plan.h"
#include "editing/file_kind.h"
#include "pc/cp437.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

// A directory anyone may write, for runs as another user.
fs::path openToAll(const test::TempDir& dir) {
    fs::permissions(dir.path(), fs::perms::all);
    return dir.path();
}

bool root() { return ::geteuid() == 0; }

std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".ched-") != std::string::npos)
            names.push_back(entry.path().filename());
    return names;
}

// Opens FILE, types a character at the first line's left margin and files it.
test::PtyOutcome typeAndFile(PtyChed& ched) {
    EXPECT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type("x");
    ched.type(keys::f9);
    return ched.finish();
}

// Random sessions in the terminal that type what stands around the cursor
// (double letters, a blank before a blank, the letter under the cursor), move
// and make lines: every line of the saved file reads as the line the editor filed,
// the lines the keys reached too.
TEST(ChedFile, EveryLineTheKeysReachedIsSavedAsTheEditorFiledIt) {
    struct Key {
        const char* script;  // as a key script names it
        const char* bytes;   // as a terminal sends it
    };
    static constexpr Key moves[] = {{"Down", "\x1b[B"},    {"Up", "\x1b[A"},  {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
                                    {"Home", "\x1b[H"},    {"End", "\x1b[F"}, {"Ins", "\x1b[2~"},  {"Del", "\x1b[3~"},
                                    {"Backspace", "\x7f"}, {"F2", "\x1bOQ"},  {"F7", "\x1b[18~"}};
    static constexpr const char* typed[] = {"a", " ", "aa", "  ", "b"};
    const std::string file = "    aaaa  aa\n    a  aaa\n\taa a b\n    aab\n";  // what is typed is mostly what is there
    const cli::EditOptions defaults;
    const auto optionWord =
        static_cast<std::uint16_t>(std::stoul(defaults.colour, nullptr, 16) << 8 | defaults.flow << 3);
    std::mt19937 rng(38);
    for (int run = 0; run < 8; ++run) {
        std::string script = "Esc Ins", bytes = "\x1b[2~";  // most typo fixes are typed in insert mode
        for (int n = 0; n < 30; ++n) {
            if (rng() % 3 == 0) {
                const Key& key = moves[rng() % std::size(moves)];
                script += std::string(" ") + key.script;
                bytes += key.bytes;
            } else {
                const std::string text = typed[rng() % std::size(typed)];
                script += " \"" + text + "\"";
                bytes += text;
            }
        }
        SCOPED_TRACE(script);
        test::TempDir dir, state;
        const fs::path path = dir.write("f.txt", file);
        PtyChed ched({path}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        ched.type(bytes);
        ched.type(keys::f9);
        ASSERT_EQ(ched.finish().exitCode, 0);
        EXPECT_EQ(test::HeadlessEdit(file, script, optionWord, true).notAsFiled(dir.read("f.txt")), std::nullopt);
    }
}

// In the terminal too, F5 on a row of a long line deletes the whole line as
// one step, and F2 there adds a line after all of it.
TEST(ChedFile, KeysThatTakeLinesTakeWholeLines) {
    std::string line;
    for (int i = 0; i < 30; ++i) line += "word" + std::to_string(i) + " ";
    const std::string file = "a\n" + line + "\nz\n", down = "\x1b[B", f5 = "\x1b[15~", f2 = "\x1bOQ";
    EXPECT_EQ(test::savedAfterTyping(file, down + down + f5), "a\nz\n");
    EXPECT_EQ(test::savedAfterTyping(file, down + down + f5 + "\x1a"), file);
    EXPECT_EQ(test::savedAfterTyping(file, down + f2 + "y"), "a\n" + line + "\n    y\nz\n");
}

TEST(ChedFile, TheWindowFitsTheTerminal) {
    struct Case {
        int rows, cols;
        bool readOnly;
        cli::Window window;
        bool noBorder = false;  // then the terminal's last column is left for the marks of rows that go on
    } cases[] = {
        {25, 80, false, {1, 1, 25, 80}},       {24, 80, false, {1, 1, 24, 80}},
        {50, 200, false, {1, 1, 25, 80}},      {20, 60, false, {1, 1, 20, 60}},
        {6, 20, false, {1, 1, 6, 20}},         {3, 10, false, {1, 1, 6, 20}},
        {25, 80, true, {2, 1, 25, 80}},        {24, 70, true, {2, 1, 24, 70}},
        {5, 30, true, {2, 1, 7, 30}},          {24, 80, false, {1, 1, 24, 79}, true},
        {25, 81, false, {1, 1, 25, 80}, true}, {6, 20, false, {1, 1, 6, 20}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editing::windowForTerminal(c.rows, c.cols, c.readOnly, c.noBorder), c.window)
            << c.rows << " x " << c.cols;  // TOP,LEFT,BOTTOM,RIGHT
}

// The line comment Ctrl-/ puts on goes by the file's name.
TEST(ChedFile, TheLineCommentGoesByTheFilesName) {
    for (const auto& [name, comment] : {std::pair{"main.c", "//"},
                                        {"lib.RS", "//"},
                                        {"query.sql", "--"},
                                        {"Makefile", "#"},
                                        {"setup.py", "#"},
                                        {"notes", "#"}})
        EXPECT_EQ(editing::lineCommentFor(name), comment) << name;
}

TEST(ChedFile, PlusLineIsTakenBeforeOrAfterTheFile) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<int> line;
        Args rest;
    } cases[] = {
        {{"ched", "+12", "f"}, 12, {"ched", "f"}},
        {{"ched", "f", "+3"}, 3, {"ched", "f"}},
        {{"ched", "+0", "f"}, 1, {"ched", "f"}},
        {{"ched", "--", "+3"}, std::nullopt, {"ched", "--", "+3"}},
        {{"ched", "+x", "+"}, std::nullopt, {"ched", "+x", "+"}},
        {{"+5", "f"}, std::nullopt, {"+5", "f"}},  // the program's own name is never a line
    };
    for (Case& c : cases) {
        EXPECT_EQ(cli::takeLineArgument(c.args), c.line) << c.rest[1];
        EXPECT_EQ(c.args, c.rest);
    }
}

// A change made outside next to the user's is never merged over.
TEST(ChedFile, AnOutsideChangeIsNeverOverwritten) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file});
    ASSERT_TRUE(ched.waitFor());
    std::ofstream(file, std::ios::app) << "theirs\n";
    ched.type(keys::esc);
    ched.type("x");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("changed outside on a line you changed: line 1"), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), "old\ntheirs\n");
    EXPECT_EQ(dir.read("f.txt.save"), "old x\n");
}

TEST(ChedFile, ReadOnlyFilesOpenAndKeepTheTextBeside) {
    test::TempDir dir;
    const fs::path locked = dir.write("locked.txt", "old\n");
    ::chmod(locked.c_str(), 0444);
    PtyChed mine({locked});
    ASSERT_TRUE(mine.waitFor("read-only"));
    const test::PtyOutcome outcome = typeAndFile(mine);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(dir.read("locked.txt"), "old\n");
    EXPECT_EQ(dir.read("locked.txt.save"), "old x\n");
    if (!root()) return;
    const fs::path theirs = dir.write("theirs.txt", "old\n");
    ::chmod(theirs.c_str(), 0644);
    openToAll(dir);
    PtyChed nobody({theirs}, 25, 80, {}, asNobody);
    const test::PtyOutcome asOther = typeAndFile(nobody);
    EXPECT_EQ(asOther.exitCode, 1) << asOther.errors;
    EXPECT_EQ(dir.read("theirs.txt"), "old\n");
    EXPECT_EQ(dir.read("theirs.txt.save"), "old x\n");
}

// Saved by another user who may write it, a file keeps its owner and its links.
TEST(ChedFile, AnotherUsersFileKeepsItsOwnerAndLinks) {
    if (!root()) GTEST_SKIP() << "needs root to act as another user";
    test::TempDir dir;
    const fs::path file = dir.write("shared.txt", "old\n");
    ::chmod(file.c_str(), 0666);
    fs::create_hard_link(file, dir.path() / "also.txt");
    openToAll(dir);
    PtyChed nobody({file}, 25, 80, {}, asNobody);
    EXPECT_EQ(typeAndFile(nobody).exitCode, 0);
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(dir.read("also.txt"), "old x\n");
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

// The editor's drive is held in memory: a temporary directory that cannot be
// used does not stop an edit, and nothing of the edit is written there.
TEST(ChedFile, EditsWithoutATemporaryDirectory) {
    test::TempDir dir, tmp;
    for (const fs::path& temporary : {tmp.path(), tmp.path() / "missing"}) {
        SCOPED_TRACE(temporary);
        const fs::path file = dir.write("f.txt", "old\n");
        PtyChed ched({file}, 25, 80, {"TMPDIR=" + temporary.string()});
        const test::PtyOutcome outcome = typeAndFile(ched);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt"), "old x\n");
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        EXPECT_TRUE(temporaries(dir.path()).empty());
    }
}

// A disk too full for the new text: the file stays whole, and the text goes
// to the user's state directory with a message saying where.
TEST(ChedFile, AFullDiskKeepsTheTextInTheStateDirectory) {
    test::TempDir dir, state;
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + std::string(60, '.') + "\n";
    { std::ofstream(disk / "f.txt") << text; }
    PtyChed ched({disk / "f.txt"}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    const test::PtyOutcome outcome = typeAndFile(ched);
    const std::string kept = test::TempDir::readPath(disk / "f.txt");
    const std::vector<std::string> left = temporaries(disk);
    ::umount(disk.c_str());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(kept == text);
    EXPECT_TRUE(left.empty());
    ASSERT_EQ(test::leftInState(state.path()).size(), 1u);
    const fs::path rescue = test::leftInState(state.path()).front();
    EXPECT_NE(outcome.errors.find(rescue.string()), std::string::npos) << outcome.errors;
    std::string edited = text;
    edited[4] = 'x';  // typed over the blank at the left margin
    EXPECT_TRUE(test::TempDir::readPath(rescue) == edited);
}

// A stop signal just after F9 either makes the editor file into FILE.save or
// waits until FILE is saved; either way nothing is lost and nothing is left.
TEST(ChedFile, StopSignalsAroundF9NeverLoseTheText) {
    for (int delayUs : {0, 300, 1000, 3000, 10000}) {
        SCOPED_TRACE(delayUs);
        test::TempDir dir, tmp;
        const fs::path file = dir.write("f.txt", "old\n");
        PtyChed ched({file}, 25, 80, {"TMPDIR=" + tmp.path().string()});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        ched.type("x");
        ched.send(keys::f9);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(ched.pid(), SIGTERM);
        const test::PtyOutcome outcome = ched.finish();
        if (outcome.signal == SIGTERM || outcome.exitCode == 0) {  // saved, then stopped (or done first)
            EXPECT_EQ(dir.read("f.txt"), "old x\n");
        } else {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(dir.read("f.txt"), "old\n");
            EXPECT_EQ(dir.read("f.txt.save"), "old x\n");
        }
        EXPECT_TRUE(temporaries(dir.path()).empty());
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}

// Ctrl-G's question never holds the session: any other key ends it and goes
// to the editor (F9 files), and a stop signal while it asks files the text
// into FILE.save as anywhere else.
TEST(ChedFile, CtrlGsQuestionGivesWayToOtherKeysAndStops) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "SIGTERM" : "F9");
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", "old\n");
        PtyChed ched({file});
        ASSERT_TRUE(ched.typeInText("x"));
        ched.type(
            "\x07"
            "1");  // Ctrl-G, a digit
        ASSERT_TRUE(ched.waitFor("Go to line"));
        if (stopped)
            ::kill(ched.pid(), SIGTERM);
        else
            ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, stopped ? 1 : 0) << outcome.errors;
        EXPECT_EQ(dir.read(stopped ? "f.txt.save" : "f.txt"), "old x\n");
    }
}

// The terminal's window is named for the file (where leaving the screen puts
// the title back), and a name cannot send the terminal sequences of its own.
TEST(ChedFile, TheWindowTitleNamesTheFile) {
    for (const std::string name : {"notes.txt", "a\x1b]2;x\x07.txt"}) {
        test::TempDir dir;
        PtyChed ched({dir.write(name, "x\n")});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::f4);
        const std::string output = ched.finish().output;
        const std::string shown = name == "notes.txt" ? name : "a?]2;x?.txt";
        EXPECT_NE(output.find("\x1b]2;ched: " + shown + "\x07"), std::string::npos) << testing::PrintToString(output);
    }
}

// A Makefile typed in the ready start, its recipe indented with Tab, runs
// under make.
TEST(ChedFile, AMakefileTypedWithTabRuns) {
    if (std::system("make --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no make here";
    test::TempDir dir;
    const fs::path makefile = dir.path() / "Makefile";
    PtyChed ched({makefile}, 25, 80, {"XDG_CONFIG_HOME=/nonexistent"});
    ASSERT_TRUE(ched.waitFor("F1 help"));
    ched.type("all:\r\techo made");
    ched.type(keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    const std::string command = "make -s -C " + dir.path().string() + " > " + (dir.path() / "out").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("out");
    EXPECT_EQ(dir.read("out"), "made\n");
}

// Ctrl-G goes to the line asked for from wherever the window stands: after
// +LINE scrolled it, and after PgDn.
TEST(ChedFile, CtrlGGoesToTheLineAskedFromAnywhere) {
    std::string numbers;
    for (int n = 1; n <= 100; ++n) numbers += std::to_string(n) + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string before, line;
    } cases[] = {{{"+90"}, "", "10"}, {{}, "\x1b[6~\x1b[6~", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::TempDir dir;
        std::vector<std::string> args = c.args;
        args.push_back(dir.write("f.txt", numbers));
        PtyChed ched(args, 25, 80, {"XDG_CONFIG_HOME=/nonexistent"});
        ASSERT_TRUE(ched.waitFor("F1 help"));
        ched.type(c.before);
        ched.type("\x07" + c.line + "\rX");
        ched.type(keys::f9);
        EXPECT_EQ(ched.finish().exitCode, 0);
        const std::string saved = dir.read("f.txt");
        EXPECT_NE(saved.find("\nX" + c.line + "\n"), std::string::npos) << saved;
    }
}

// A line of n distinct CJK characters: more than there are codes to give, from n = 79.
std::string cjk(int n) {
    std::string line;
    for (char32_t c = U'\u4E00'; c < U'\u4E00' + static_cast<char32_t>(n); ++c) line += pc::utf8(c);
    return line + "\n";
}

// A file that is neither ASCII nor UTF-8 is edited in the encoding found for
// it (or named with --encoding), a typed character saved in it; the message
// row (and a title row) says which; a UTF-8 file needs no word. A character
// typed that the file's character set lacks is refused with a message, so
// that no file ends up in two encodings.
TEST(ChedFile, AFileNeitherAsciiNorUtf8SaysHowItIsRead) {
    struct Case {
        std::string text;
        std::vector<std::string> options;
        std::string typed;         // from a UTF-8 terminal, after Esc End: the last one refused where one is
        std::string shown, saved;  // the words on the screen; the file after the typing and F9
        std::string said = "";
        std::string seen = "";  // the text as the screen shows it, before the typing (the cursor on column 5)
    } cases[] = {
        {"caf\xE9 latin-1\n", {}, "éα", "[Latin-1]", "caf\xE9 latin-1\xE9\n", "α: not in Latin-1", "café"},
        {"caf\xE9 latin-1\n",
         {"--encoding", "cp437"},
         "éα€",
         "[bytes as code page 437]",
         "caf\xE9 latin-1\x82\xE0\n",
         "€: not in code page 437"},
        {"\x93quoted\x94\n", {}, "é€α", "[Windows-1252]", "\x93quoted\x94\xE9\x80\n", "α: not in Windows-1252", "“quo"},
        {"caf\xC3\xA9\n", {}, "éα€", "", "caf\xC3\xA9 éα€\n"},  // End on the margin, column 5
        {"漢字 abc\n", {}, "字", "", "漢字 abc字\n"},           // a wide character typed
        {"€\n", {}, "²", "", "€    ²\n"},                       // ² typed where its own code stands for €
        {cjk(80), {}, "字", "", cjk(80), "U+5B57: every code for new characters is taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + c.shown);
        test::TempDir dir;
        std::vector<std::string> args = c.options;
        args.push_back(dir.write("f.txt", c.text));
        PtyChed ched(args);
        ASSERT_TRUE(ched.waitFor());
        if (!c.seen.empty()) { EXPECT_TRUE(ched.waitFor(c.seen)); }
        ched.type(keys::esc);
        ched.type("\x1b[F" + c.typed);
        if (!c.said.empty()) { EXPECT_TRUE(ched.waitFor(c.said)); }
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        for (const std::string label : {"[bytes as code page 437]", "[Latin-1]", "[Windows-1252]"})
            EXPECT_EQ(outcome.output.find(label) != std::string::npos, label == c.shown) << label;
        EXPECT_EQ(dir.read("f.txt"), c.saved);
    }
}

TEST(ChedFile, CtrlCAsksBeforeThrowingChangesAway) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file});
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type("x");
    ched.type(keys::ctrlC);
    EXPECT_TRUE(ched.waitFor("Are you sure? (y/n)"));
    ched.type("n");
    ched.type(keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    EXPECT_EQ(dir.read("f.txt"), "old x\n");
}

TEST(ChedFile, EscFloodsAreSurvived) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file});
    ASSERT_TRUE(ched.waitFor());
    ched.send(std::string(48000, '\x1b'));
    ched.type(keys::f4);
    const test::PtyOutcome outcome = ched.finish(60000);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), "old\n");
}

}  // namespace

namespace {

TEST(ChedFile, BadOptionsAreReportedBeforeTheScreenChanges) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({"--window", "1,1,25,81", file});
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.errors.find("--window 1,1,25,81"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.output.find("\x1b["), std::string::npos);  // the terminal was never switched over
}

TEST(ChedFile, TheCursorShapeFollowsInsertModeAndIsTheTerminalsOwnAfter) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file});
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type("\x1b[2~");                         // Ins
    EXPECT_TRUE(ched.waitFor("\x1b[2 q", 5000));  // the block shape, while ched still runs
    ched.type(keys::f4);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0);
    // On the way out, the terminal's own shape, not a steady block.
    const std::size_t own = outcome.output.rfind("\x1b[0 q");
    ASSERT_NE(own, std::string::npos);
    EXPECT_GT(own, outcome.output.rfind("\x1b[2 q"));
}

}  // namespace
