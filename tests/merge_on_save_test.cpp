// `ched FILE` saving over a file another program changed while it was open:
// the user's edits land on the new version where the two do not meet, and
// the file stays as the other program left it where they do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
namespace keys = test::keys;
using test::numbered;
using test::withAppended;

constexpr char ctrlS[] = "\x13", end[] = "\x1b[F";

// Ctrl-G to the line, End, and the letter.
std::string appendAt(int line, char letter) {
    return "\x07" + std::to_string(line) + "\r" + end + std::string(1, letter);
}

// The text with line n (1-based) put in place of its own.
std::string withLine(std::string text, int n, const std::string& line) {
    std::size_t at = 0;
    for (int l = 1; l < n; ++l) at = text.find('\n', at) + 1;
    return text.replace(at, text.find('\n', at) - at, line);
}

// What the other program does to the file: writes it anew, or writes a new
// file and renames it over (a new inode, as most editors and tools save).
void writeOutside(const fs::path& file, const std::string& bytes, bool renamedOver) {
    const fs::path written = renamedOver ? fs::path(file.string() + ".new") : file;
    std::ofstream(written, std::ios::binary | std::ios::trunc) << bytes;
    if (renamedOver) fs::rename(written, file);
}

struct Step {
    std::string keys;                                 // typed first
    std::function<std::string(std::string)> outside;  // then the other program's change, when given
    bool renamedOver = false;
};

struct Case {
    const char* name;
    int lines;
    std::vector<Step> steps;  // then F9
    std::string file;         // what the file holds at the end
    std::string rescue;       // what FILE.save holds, where there is one
    std::string said;         // on standard error
};

TEST(MergeOnSave, TheUsersEditsLandOnTheFileAsChangedOutside) {
    const std::string small = numbered(20), big = numbered(3000);
    const auto theirs = [](int n) {
        return [n](std::string text) { return withLine(std::move(text), n, "theirs " + std::to_string(n)); };
    };
    const auto addedAtEnd = [](std::string text) { return text + "added 1\nadded 2\n"; };
    const auto same = [](std::string text) { return text; };
    const Case cases[] = {
        {"an edit before the outside change",
         20,
         {{appendAt(3, 'X'), theirs(10)}},
         withLine(withAppended(small, {{3, 'X'}}), 10, "theirs 10"),
         "",
         "merged"},
        {"an edit after the outside change",
         20,
         {{"", theirs(5)}, {appendAt(15, 'X'), {}}},
         withLine(withAppended(small, {{15, 'X'}}), 5, "theirs 5"),
         "",
         "merged"},
        {"edits on both sides of it",
         20,
         {{appendAt(2, 'X') + appendAt(18, 'Y'), theirs(10)}},
         withLine(withAppended(small, {{2, 'X'}, {18, 'Y'}}), 10, "theirs 10"),
         "",
         "merged"},
        {"an edit in another section",
         3000,
         {{appendAt(2500, 'X'), theirs(10)}},
         withLine(withAppended(big, {{2500, 'X'}}), 10, "theirs 10"),
         "",
         "merged"},
        {"lines added at the end outside",
         20,
         {{appendAt(3, 'X'), addedAtEnd}},
         withAppended(small, {{3, 'X'}}) + "added 1\nadded 2\n",
         "",
         "merged"},
        {"a file renamed over, its bytes the same",
         20,
         {{appendAt(3, 'X'), same, true}},
         withAppended(small, {{3, 'X'}}),
         "",
         ""},
        {"a file renamed over, changed",
         20,
         {{appendAt(3, 'X'), theirs(10), true}},
         withLine(withAppended(small, {{3, 'X'}}), 10, "theirs 10"),
         "",
         "merged"},
        {"Ctrl-S, an outside change, F9",
         20,
         {{appendAt(3, 'X') + ctrlS, {}}, {"", theirs(10)}, {appendAt(15, 'Y'), {}}},
         withLine(withAppended(small, {{3, 'X'}, {15, 'Y'}}), 10, "theirs 10"),
         "",
         "merged"},
        {"the same line changed on both sides",
         20,
         {{appendAt(10, 'X'), theirs(10)}},
         withLine(small, 10, "theirs 10"),
         withAppended(small, {{10, 'X'}}),
         "changed outside on a line you changed: line 10"},
        {"neighbouring lines",
         20,
         {{appendAt(9, 'X') + appendAt(15, 'Y'), theirs(10)}},
         withLine(small, 10, "theirs 10"),
         withAppended(small, {{9, 'X'}, {15, 'Y'}}),
         "on a line you changed: line 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir, state;
        const fs::path file = dir.write("f.txt", numbered(c.lines));
        test::PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        for (const Step& step : c.steps) {
            ched.type(step.keys);
            if (step.outside) writeOutside(file, step.outside(test::TempDir::readPath(file)), step.renamedOver);
        }
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, c.rescue.empty() ? 0 : 1) << outcome.errors;
        EXPECT_TRUE(dir.read("f.txt") == c.file) << dir.read("f.txt").substr(0, 400);
        EXPECT_EQ(fs::exists(dir.path() / "f.txt.save"), !c.rescue.empty());
        if (!c.rescue.empty()) { EXPECT_TRUE(dir.read("f.txt.save") == c.rescue); }
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << outcome.errors;
        if (c.said.empty()) { EXPECT_EQ(outcome.errors, ""); }
    }
}

// After Ctrl-S merged the text, the session goes on with the merged text:
// the cursor on the user's line wherever the merge put it, and no undo goes
// back past the merge.
TEST(MergeOnSave, ACtrlSMergeGoesOnWithTheMergedText) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", numbered(20));
    test::PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type(appendAt(3, 'X'));
    writeOutside(file, "new 1\nnew 2\n" + numbered(20), false);
    ched.type(ctrlS);
    ASSERT_TRUE(ched.waitFor("merged with changes made outside"));
    const std::string merged = "new 1\nnew 2\n" + withAppended(numbered(20), {{3, 'X'}});
    EXPECT_EQ(dir.read("f.txt"), merged);
    ched.type(std::string(end) + "Y");
    ched.type("\x1a\x1a\x1a");  // Ctrl-Z: Y goes, the merge stays
    ched.type(std::string(end) + "Z");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), withLine(merged, 5, "line 3XZ"));
}

}  // namespace

namespace {

// The name the user opened is saved through as it refers at the save: a link
// replaced by a file of its own, a link pointed elsewhere, a file replaced by
// a link. The file the name no longer refers to is never written, the user's
// edit is merged with what the name refers to now, and ched says so.
TEST(MergeOnSave, TheNameIsSavedAsItRefersAtTheSave) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> meanwhile;
        std::string name_, real, other;  // what f.txt (through its link), real.txt and other.txt hold at the end
        bool rescued = false;
    };
    const std::string text = numbered(10), added = text + "added\n";
    const auto replaceLink = [](const fs::path& dir, const std::string& to) {
        fs::remove(dir / "f.txt");
        fs::create_symlink(to, dir / "f.txt");
    };
    const Case cases[] = {
        {"a link replaced by a file of its own",
         [&](const fs::path& dir) {
             fs::remove(dir / "f.txt");
             std::ofstream(dir / "f.txt") << added;
         },
         "X" + added, text, ""},
        {"a link pointed at another file", [&](const fs::path& dir) { replaceLink(dir, "other.txt"); }, "X" + added,
         text, "X" + added},
        {"a link pointed at a file with other lines",
         [&](const fs::path& dir) {
             std::ofstream(dir / "other.txt") << "line 1 theirs\n";
             replaceLink(dir, "other.txt");
         },
         "line 1 theirs\n", text, "line 1 theirs\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir, state;
        dir.write("real.txt", text);
        dir.write("other.txt", added);
        fs::create_symlink("real.txt", dir.path() / "f.txt");
        test::PtyChed ched({dir.path() / "f.txt"}, 25, 80,
                           {"XDG_STATE_HOME=" + state.path().string(), "XDG_CONFIG_HOME=/nonexistent"});
        ASSERT_TRUE(ched.waitFor());
        ched.type("X");
        c.meanwhile(dir.path());
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, c.rescued ? 1 : 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find("now refers to"), std::string::npos) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt"), c.name_);
        EXPECT_EQ(dir.read("real.txt"), c.real) << "the file the name no longer refers to";
        if (!c.other.empty()) { EXPECT_EQ(dir.read("other.txt"), c.other); }
        EXPECT_EQ(fs::exists(dir.path() / "f.txt.save"), c.rescued);
    }
}

// A file replaced by a link while open: the save goes through the link into
// the file it names, merged, and the link stays a link.
TEST(MergeOnSave, AFileReplacedByALinkIsSavedThroughIt) {
    test::TempDir dir, state;
    const std::string text = numbered(10);
    const fs::path file = dir.write("f.txt", text);
    test::PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string(), "XDG_CONFIG_HOME=/nonexistent"});
    ASSERT_TRUE(ched.waitFor());
    ched.type("X");
    dir.write("elsewhere.txt", text + "added\n");
    fs::remove(file);
    fs::create_symlink("elsewhere.txt", file);
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(dir.read("elsewhere.txt"), "X" + text + "added\n");
}

}  // namespace
