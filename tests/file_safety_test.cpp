// `ched FILE` keeps the user's bytes through the ways edits get lost: stops in
// the editor's waits, stray terminal bytes, hostile names, full disks, earlier
// rescues and files changed behind its back.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

// A stop in any wait of the editor ends the session with the text in FILE.save.
TEST(ChedFileSafety, AStopInAnyWaitKeepsTheText) {
    struct Wait {
        const char* name;
        std::string keys;   // typed after the edit
        const char* shown;  // on the screen once the wait is reached
        int signal;
    };
    const Wait waits[] = {
        {"help", "\x1bOP", "Esc to exit", SIGTERM},
        {"paging prompt", "\x10", "(^d=del)", SIGHUP},
        {"paging prompt after a digit",
         "\x10"
         "3",
         "(^d=del)", SIGINT},
        {"F4 question", keys::f4, "Are you sure? (y/n)", SIGQUIT},
        {"TABS mode", "\x1b[19~", "TABS:(Esc)Enter", SIGTERM},
        {"command mode", keys::esc, "", SIGHUP},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.name);
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", "old\n");
        PtyChed ched({file});
        ASSERT_TRUE(ched.typeInText("x"));
        ched.type(wait.keys);
        EXPECT_TRUE(ched.waitFor(wait.shown));
        ::kill(ched.pid(), wait.signal);
        const test::PtyOutcome outcome = ched.finish(10000);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt"), "old\n");
        EXPECT_EQ(dir.read("f.txt.save"), "old x\n");
    }
}

// A stop while the text is as the file holds it (nothing typed, or saved with
// Ctrl-S since) keeps nothing: no rescue, no journal, the file as it was.
TEST(ChedFileSafety, AStopWithNothingUnsavedKeepsNothing) {
    struct Case {
        const char* name;
        std::string typed;
        std::string file;  // afterwards
    } cases[] = {
        {"nothing typed", "", "old\n"},
        {"saved with Ctrl-S", "x\x13", "old x\n"},
        {"typed and taken back", "x\x7f", "old\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir, state;
        const fs::path file = dir.write("f.txt", "old\n");
        PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.typeInText(c.typed));
        ::kill(ched.pid(), SIGHUP);
        const test::PtyOutcome outcome = ched.finish(10000);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find("nothing to keep"), std::string::npos) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt"), c.file);
        EXPECT_FALSE(fs::exists(dir.path() / "f.txt.save"));
        EXPECT_TRUE(test::leftInState(state.path()).empty());
    }
}

// A file with a second link is written in place. On a disk with room for the
// complete copy but not for the file to grow, it must stay exactly as it was.
TEST(ChedFileSafety, AFileThatCannotGrowInPlaceIsLeftWhole) {
    test::TempDir dir, state;
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
    constexpr std::size_t page = 4096;
    std::string text = "old\n";  // typing at the margin makes it two bytes longer: one page more
    while (text.size() + 64 <= 3 * page) text += std::string(63, '.') + "\n";
    text += std::string(3 * page - text.size() - 1, '.') + "\n";
    std::ofstream(disk / "f.txt") << text;
    fs::create_hard_link(disk / "f.txt", disk / "link.txt");
    std::ofstream(disk / "filler") << std::string(9 * page, 'f');  // leaves room for the copy alone
    PtyChed ched({disk / "f.txt"}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    EXPECT_TRUE(ched.typeInText("x"));
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    const std::string kept = test::TempDir::readPath(disk / "f.txt"),
                      rescue = test::TempDir::readPath(disk / "f.txt.save");
    ::umount(disk.c_str());
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
    EXPECT_TRUE(kept == text);
    EXPECT_EQ(rescue.size(), text.size() + 2);
}

// A second rescue goes beside the first, and the next session names them both;
// a read-only file's title names the next free one.
TEST(ChedFileSafety, ARescueNeverReplacesAnEarlierOne) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    dir.write("f.txt.save", "FIRST\n");
    for (const char* expected : {"f.txt.save.1", "f.txt.save.2"}) {
        PtyChed ched({file});
        ASSERT_TRUE(ched.typeInText("x"));
        ::kill(ched.pid(), SIGTERM);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(dir.read(expected), "old x\n");
        EXPECT_NE(outcome.errors.find("earlier session is in " + (dir.path() / "f.txt.save").string()),
                  std::string::npos)
            << outcome.errors;
    }
    EXPECT_EQ(dir.read("f.txt.save"), "FIRST\n");

    ::chmod(file.c_str(), 0444);  // a read-only file's title names where F9 will keep the text
    PtyChed readOnly({file});
    EXPECT_TRUE(readOnly.waitFor("F9 keeps the text in f.txt.save.3"));
    readOnly.type(keys::f9);
    EXPECT_EQ(readOnly.finish().exitCode, 1);
    EXPECT_EQ(dir.read("f.txt.save.3"), "old\n");
}

// Names up to the file system's longest are saved; a rescue whose name would
// not fit beside the file goes to the state directory under a shorter one.
TEST(ChedFileSafety, LongNamesAreSavedAndRescued) {
    for (std::size_t length : {243u, 250u, 255u}) {
        SCOPED_TRACE(length);
        test::TempDir dir, state;
        const std::string name(length, 'n');
        const fs::path file = dir.write(name, "old\n");
        PtyChed saved({file});
        ASSERT_TRUE(saved.typeInText("x"));
        saved.type(keys::f9);
        EXPECT_EQ(saved.finish().exitCode, 0);
        EXPECT_EQ(dir.read(name), "old x\n");

        ::chmod(file.c_str(), 0444);
        PtyChed readOnly({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(readOnly.typeInText("y"));
        readOnly.type(keys::f9);
        EXPECT_EQ(readOnly.finish().exitCode, 1);
        std::vector<fs::path> kept = test::leftInState(state.path());
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != file) kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(test::TempDir::readPath(kept[0]), "old y\n");
    }
}

// A file too big for the editor's buffer opens in sections and F4 leaves it
// as it was; only a line longer than the editor holds is refused, the limit
// named in the message with what to do.
TEST(ChedFileSafety, TooBigOpensInSectionsAndTooLongALineNamesTheLimit) {
    test::TempDir dir;
    std::string text;
    for (int line = 0; line < 940; ++line) text += std::string(63, 'x') + "\n";  // 60,160 bytes, 940 more as CR LF
    const std::string longLine = std::string(70000, 'y') + "\n";
    dir.write("big.txt", text);
    dir.write("long.txt", longLine);
    test::TempDir state;
    {
        PtyChed ched({dir.path() / "big.txt"}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.waitFor("lines 1-"));
        ched.type(keys::f4);
        EXPECT_EQ(ched.finish().exitCode, 0);
    }
    PtyChed ched({dir.path() / "long.txt"}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(
        outcome.errors.find("line 1 is too long for the editor: it has 70,000 bytes, and at most about 58,656 fit "
                            "in one line in this window; split the line"),
        std::string::npos)
        << outcome.errors;
    EXPECT_EQ(dir.read("big.txt"), text);
    EXPECT_EQ(dir.read("long.txt"), longLine);
    EXPECT_TRUE(test::leftInState(state.path()).empty()) << "no journal is left of a file the editor refused";
}

}  // namespace
