// `ched FILE` in a terminal smaller than its window: the part of the window
// that holds the cursor is shown, and no key is lost to the terminal's size.
#include <gtest/gtest.h>

#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

// Keys typed while the terminal shrinks and grows again all reach the text,
// and the small terminal marks the edges beyond which the window goes on.
TEST(SmallTerminal, KeysTypedWhileResizingAllReachTheFile) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file});
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.send("abc");
    ched.resize(20, 60);
    ched.send("def");
    ASSERT_TRUE(ched.waitFor("\u2192")) << "a right arrow marks the hidden columns";
    ASSERT_TRUE(ched.waitFor("\u2193")) << "a down arrow the hidden rows";
    ched.send("ghi");
    ched.resize(25, 80);
    ched.send("jkl");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), "old abcdefghijkl\n");
}

TEST(SmallTerminal, AnyTerminalSmallerThanTheLeastWindowIsRefusedAtTheStart) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    PtyChed ched({file}, 5, 40);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("needs a terminal of at least 20 x 6 (columns x rows); this one is 40 x 5"),
              std::string::npos)
        << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), "old\n");
}

}  // namespace
