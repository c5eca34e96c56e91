// `ched FILE` keeps the user's bytes through the ways edits get lost: stops in
// the editor's waits, stray terminal bytes, hostile names, full disks, earlier
// rescues and files changed behind its back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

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

}  // namespace
