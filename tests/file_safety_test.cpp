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
        std::string keys;    // typed after the edit
        const char* shown;   // on the screen once the wait is reached
        int signal;
    };
    const Wait waits[] = {
        {"help", "\x1bOP", "Esc to exit", SIGTERM},
        {"paging prompt", "\x10", "(^d=del)", SIGHUP},
        {"paging prompt after a digit", "\x10" "3", "(^d=del)", SIGINT},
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

// A file with a second link is written in place. On a disk with room for the
// complete copy but not for the file to grow, it must stay exactly as it was.
TEST(ChedFileSafety, AFileThatCannotGrowInPlaceIsLeftWhole) {
    test::TempDir dir, state;
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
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
    const std::string kept = test::TempDir::readPath(disk / "f.txt"), rescue = test::TempDir::readPath(disk / "f.txt.save");
    ::umount(disk.c_str());
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
    EXPECT_TRUE(kept == text);
    EXPECT_EQ(rescue.size(), text.size() + 2);
}

}  // namespace
