// Ctrl-S in `ched FILE`: the text saved as F9 would save it, and editing going
// on where it was, its undo history, its journal and F4 included.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "console/key_words.h"
#include "editing/edit_session.h"
#include "journal/journal_format.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

constexpr char ctrlS[] = "\x13", ctrlZ[] = "\x1a", down[] = "\x1b[B";
constexpr char original[] = "old\nline\n";

// Whether the file comes to hold the text within a few seconds.
bool comesToHold(const fs::path& file, const std::string& text) {
    for (int tries = 0; tries < 200; ++tries) {
        if (test::TempDir::readPath(file) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether the journal in the state directory comes to hold a key read at the key loop.
bool journalComesToHold(const fs::path& state, std::uint16_t key) {
    for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(state / "ched", ec)) {
            const journal::JournalReading reading = journal::decodeJournal(test::TempDir::readPath(entry.path()));
            if (!reading.contents) continue;
            const auto& events = reading.contents->events;
            if (std::find(events.begin(), events.end(), journal::JournalEvent{launch::KeyEvent::loopKey, key}) !=
                events.end())
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// What F9 saves after the keys, typed on the text from the first text line.
std::string savedBy(const std::string& typed) { return test::savedAfterTyping(original, typed); }

TEST(SaveWhileEditing, SavesAsF9WouldAndEditingGoesOn) {
    struct Case {
        std::string name, before, after, end, answer;
        bool savedAgain;  // the end saves the keys after Ctrl-S too
    } cases[] = {
        {"more edits, then F9", "x", std::string(down) + "y", keys::f9, "", true},
        {"an undo reaches past the save", "xy", std::string(ctrlZ), keys::f9, "", true},
        {"F4 at once asks nothing", "x", "", keys::f4, "", false},
        {"F4 after a move asks nothing", "x", down, keys::f4, "", false},
        {"F4 after an edit asks", "x", "z", keys::f4, "y", false},
        {"F4 after undoing past the save asks", "x", ctrlZ, keys::f4, "y", false},
        {"so does Ctrl-C, and the answer n keeps editing", "x", ctrlZ, keys::ctrlC, "n" + std::string(keys::f9), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = savedBy(c.before), last = c.savedAgain ? savedBy(c.before + c.after) : first;
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", original);
        PtyChed ched({file});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        ched.type(c.before);
        ched.type(ctrlS);
        EXPECT_TRUE(comesToHold(file, first)) << dir.read("f.txt");
        ched.type(c.after);
        ched.type(c.end);
        if (!c.answer.empty()) { ASSERT_TRUE(ched.waitFor("Are you sure?")); }
        ched.type(c.answer);
        const test::PtyOutcome outcome = ched.finish(5000);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt"), last);
    }
}

// Ctrl-S goes on from the key wait the session stands at, as an undo goes on
// from a checkpoint, instead of typing every key again: at any wait, after
// undo and redo, pastes and blocks too, it saves what a run of every key saves.
TEST(SaveWhileEditing, ASaveFromWhereTheSessionStandsIsTheSaveOfEveryKey) {
    namespace k = console::keys;
    const std::vector<std::uint16_t> pool{
        k::up,        k::down,      k::left,      k::right, k::home,     k::end,      k::enter,    k::del,
        k::backspace, k::f5,        k::f2,        k::f7,    k::alt('l'), k::alt('c'), k::alt('m'), k::alt('d'),
        k::ctrl('z'), k::ctrl('z'), k::ctrl('y'), k::pgDn,  k::ctrlHome, k::ins,      k::alt('w'), k::tab};
    std::mt19937 rng(11);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        for (int line = 0; line < 40; ++line)
            text += "line " + std::to_string(line) + (line % 3 ? " of words\n" : "\tx\n");
        const staging::StagedText staged = staging::stageText("f.txt", text, staging::Encoding::automatic, {}, false);
        editing::EditSession edit(staged, "F.TXT", true, launch::buildTail({"F.TXT", 0x0700, 101, 2580}));
        std::vector<std::uint16_t> keys;
        for (int i = 0; i < 400; ++i)
            keys.push_back(rng() % 2 ? static_cast<std::uint16_t>('a' + rng() % 26) : pool[rng() % pool.size()]);
        launch::UndoHistory history;
        launch::ScriptedKeys script(keys);
        // As Ctrl-S does: the wait kept by an observer after the shadow, the
        // save made when a key is read at it.
        struct Waiting : key_loop::SessionObserver {
            std::optional<editing::EditSession::KeyWait> at;
            void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
                at.emplace(editing::EditSession::KeyWait{s, cursor});
            }
        } waiting;
        int reads = 0, compared = 0;
        launch::HostHooks hooks;
        hooks.hostKey = [&](std::uint16_t key, bool atLoop) -> launch::HostKey {
            if (!atLoop || ++reads % 17 != 0) return {key};
            const auto fromHere = edit.savedByF9Now(history, text, waiting.at);
            const auto replayed = edit.savedByF9Now(history, text);
            EXPECT_EQ(fromHere.has_value(), replayed.has_value()) << "at key " << reads;
            if (fromHere && replayed) {
                EXPECT_EQ(fromHere->bytes, replayed->bytes) << "at key " << reads;
                EXPECT_TRUE(fromHere->kept == replayed->kept) << "at key " << reads;
                ++compared;
            }
            return {key};
        };
        edit.run(history, script, hooks, nullptr, &waiting);
        EXPECT_GT(compared, 5);
    }
}

// A file that is read-only or that another program changed where the user
// did goes to the session's one rescue, brought up to date by each later
// save, and is left as it was; F9 ends in the same rescue.
TEST(SaveWhileEditing, SavesTheFileMayNotTakeGoToOneRescueKeptUpToDate) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "changed by another program");
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", original), rescue = dir.path() / "f.txt.save";
        if (readOnly) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        PtyChed ched({file});
        ASSERT_TRUE(ched.waitFor());
        if (!readOnly) std::ofstream(file) << "theirs\nline\n";  // where the user types: no merge
        const std::string onDisk = test::TempDir::readPath(file);
        ched.type(keys::esc);
        ched.type(std::string("x") + ctrlS);
        EXPECT_TRUE(comesToHold(rescue, savedBy("x")));
        ched.type(std::string("y") + ctrlS);
        EXPECT_TRUE(comesToHold(rescue, savedBy("xy")));
        ched.type(ctrlS);
        ched.type(std::string("z") + ctrlS);
        EXPECT_TRUE(comesToHold(rescue, savedBy("xyz")));
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.errors.find(rescue.string()), std::string::npos) << outcome.errors;
        EXPECT_EQ(dir.read("f.txt.save"), savedBy("xyz"));
        EXPECT_FALSE(fs::exists(dir.path() / "f.txt.save.1"));
        EXPECT_EQ(test::TempDir::readPath(file), onDisk);
    }
}

// After a save the journal starts again from the saved file: a session killed
// after more edits is recovered whole and saved over the file as saved.
TEST(SaveWhileEditing, AKilledSessionAfterASaveIsRecoveredAndSaved) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", original);
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + state.path().string()};
    {
        PtyChed ched({file}, 25, 80, env);
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        ched.type("x");
        ched.type(ctrlS);
        ASSERT_TRUE(comesToHold(file, savedBy("x")));
        ched.type(down);
        ched.type("y");
        ASSERT_TRUE(journalComesToHold(state.path(), launch::typedKey('y')));  // the y
        ::kill(ched.pid(), SIGKILL);
        EXPECT_EQ(ched.finish().signal, SIGKILL);
    }
    PtyChed ched({file}, 25, 80, env);
    ASSERT_TRUE(ched.waitFor("Recover, discard or quit?"));
    ched.type("r\n");
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), savedBy(std::string("x") + down + "y"));
    EXPECT_FALSE(fs::exists(dir.path() / "f.txt.save"));
}

}  // namespace
